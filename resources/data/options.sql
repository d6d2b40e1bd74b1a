-- Settings and company data: one record.
CREATE TABLE options (
  Company VARCHAR(50), Name VARCHAR(50), Forname VARCHAR(50),
  Adress1 VARCHAR(50), Adress2 VARCHAR(50), Adress3 VARCHAR(50),
  Zip VARCHAR(10), Town VARCHAR(50), Country VARCHAR(50),
  Fon VARCHAR(20), Fax VARCHAR(20), Supportmail VARCHAR(50), Ordermail VARCHAR(50),
  Internet VARCHAR(150), Logo_small BLOB, Logo_big BLOB, Backup BOOLEAN,
  Tax FLOAT, Shownet BOOLEAN, Dispatchprice_one FLOAT, Dispatch BOOLEAN, Dispatchtax FLOAT,
  Startname VARCHAR(50), Maxitems INTEGER, Policy TEXT,
  Maxthumbheight INTEGER, Maximgheight INTEGER, Maximgwidth INTEGER, Maxthumbwidth INTEGER,
  Stdcur VARCHAR(4), Showthumb BOOLEAN, Thumbtopic BOOLEAN, Pictothumb BOOLEAN,
  Howtosend INTEGER, Skript VARCHAR(100), Homelink VARCHAR(50), Linktarget SMALLINT
);
INSERT INTO options (Company, Country, Backup, Tax, Shownet, Dispatchprice_one, Dispatch,
  Dispatchtax, Startname, Maxitems, Policy, Maxthumbheight, Maximgheight, Maximgwidth,
  Maxthumbwidth, Stdcur, Showthumb, Thumbtopic, Pictothumb, Howtosend, Homelink, Linktarget)
VALUES ('Mein Shop', 'Deutschland', 1, 19.0, 0, 4.9, 0,
  19.0, 'index.htm', 10, '', 240, 900, 1200,
  240, 'EUR', 1, 1, 1, 0, 'index.htm', 0);
