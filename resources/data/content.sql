-- Free text blocks that templates insert by Id.
CREATE TABLE content (Name VARCHAR(50), Text TEXT, Id INTEGER UNIQUE);
