-- Access to the web server: one record. The file is kept readable by its owner only.
CREATE TABLE ftp (
  Host VARCHAR(100), Port INTEGER, Username VARCHAR(100), Password VARCHAR(100),
  Proxy VARCHAR(100), Proxypassword VARCHAR(100), Proxyusername VARCHAR(100), Passiv BOOLEAN,
  Directory VARCHAR(100)
);
INSERT INTO ftp (Host, Port, Username, Password, Proxy, Proxypassword, Proxyusername, Passiv,
  Directory)
VALUES ('', 21, '', '', '', '', '', 1, '');
