-- Attribute pictures an article can show.
CREATE TABLE attributs (Id INTEGER UNIQUE, Thumb BLOB, Text VARCHAR(100));
