-- Hidden input fields of the order form.
CREATE TABLE hidden (Id INTEGER UNIQUE, Hiddenname VARCHAR(50), Hiddenvalue VARCHAR(50));
