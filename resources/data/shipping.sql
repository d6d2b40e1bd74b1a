-- Payment options with their charge.
CREATE TABLE shipping (
  Id INTEGER UNIQUE, Name VARCHAR(50), Price_one FLOAT, Tax FLOAT, Text VARCHAR(50)
);
