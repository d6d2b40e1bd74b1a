-- The default layout shows block 1 on the start page, block 2 on the imprint and block 3 on the
-- shipping page; a new project starts with texts that say what belongs there.
INSERT INTO content (Id, Name, Text) VALUES
  (1, 'Startseite', 'Willkommen in unserem Shop! Dieser Text steht auf der Startseite. Ersetzen Sie ihn unter „Inhalte“ (F8), Baustein 1, durch eine Begrüßung Ihrer Kunden und ein paar Worte zu Ihrem Angebot.'),
  (2, 'Impressum', 'Hier gehört Ihr Impressum hin: vollständiger Name oder Firma mit Rechtsform, Anschrift, vertretungsberechtigte Person, Telefon und E-Mail, Registereintrag und Umsatzsteuer-Identifikationsnummer. Ersetzen Sie diesen Text unter „Inhalte“ (F8), Baustein 2.'),
  (3, 'Versand', 'Hier stehen Ihre Lieferbedingungen: Versandart, Lieferzeit, Versand ins Ausland und was bei einer Rücksendung gilt. Die Versandkosten zeigt die Seite darunter aus Ihren Versanddaten. Ersetzen Sie diesen Text unter „Inhalte“ (F8), Baustein 3.');
