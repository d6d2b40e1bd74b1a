-- Articles. The zv_ indexes let the article filter of one group read only its articles.
CREATE TABLE items (
  Id INTEGER UNIQUE, Name VARCHAR(50), Parent INTEGER, Group1 INTEGER, Group2 INTEGER,
  Subtitle VARCHAR(100), Price_one FLOAT, Tax FLOAT, Info TEXT, Thumb BLOB, Image BLOB,
  Symbol BOOLEAN, Pricetext VARCHAR(100), Shortinfo TEXT, Attribut INTEGER, Input BOOLEAN,
  Startpage BOOLEAN, Itemno VARCHAR(50), Weight FLOAT
);
CREATE INDEX indexName ON items (Name);
CREATE INDEX indexno ON items (Itemno);
CREATE INDEX indexPrice_one ON items (Price_one);
CREATE INDEX zv_items_parent ON items (Parent);
CREATE INDEX zv_items_group1 ON items (Group1);
CREATE INDEX zv_items_group2 ON items (Group2);
