-- Product groups: a tree by Parent, siblings ordered by Sindex. The zv_ index lets the group
-- tree read one level (the groups of one parent) without reading the whole table.
CREATE TABLE groups (
  Id INTEGER UNIQUE, Parent INTEGER, Name VARCHAR(50), Level INTEGER, Info TEXT, Sindex INTEGER
);
CREATE INDEX indexindex ON groups (Sindex);
CREATE INDEX zv_groups_parent ON groups (Parent);
