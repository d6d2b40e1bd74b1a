-- Shipping cost tiers: from this threshold on, the cost is Price_one.
CREATE TABLE dispatchweight (Id INTEGER UNIQUE, Fromweight FLOAT, Price_one FLOAT, Tax FLOAT);
CREATE INDEX Fromindex ON dispatchweight (Fromweight);
