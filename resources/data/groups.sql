-- Product groups: a tree by Parent, siblings ordered by Sindex.
CREATE TABLE groups (
  Id INTEGER UNIQUE, Parent INTEGER, Name VARCHAR(50), Level INTEGER, Info TEXT, Sindex INTEGER
);
CREATE INDEX indexindex ON groups (Sindex);
