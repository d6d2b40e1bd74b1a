-- Product groups: a tree by Parent, siblings ordered by Sindex. The zv_ index lets the group
-- tree read the children of one group without passing all groups.
CREATE TABLE groups (
  Id INTEGER UNIQUE, Parent INTEGER, Name VARCHAR(50), Level INTEGER, Info TEXT, Sindex INTEGER
);
CREATE INDEX indexindex ON groups (Sindex);
CREATE INDEX zv_groups_parent ON groups (Parent, Sindex);
