-- Shipping cost tiers: from this threshold on, the cost is Price_one.
CREATE TABLE dispatchprice (Id INTEGER UNIQUE, Fromprice FLOAT, Price_one FLOAT, Tax FLOAT);
CREATE INDEX Fromindex ON dispatchprice (Fromprice);
