-- Shipping cost tiers: from this threshold on, the cost is Price_one.
CREATE TABLE dispatchamount (Id INTEGER UNIQUE, Fromamount INTEGER, Price_one FLOAT, Tax FLOAT);
CREATE INDEX Fromindex ON dispatchamount (Fromamount);
