<params>
<translation name=php default>
<replace string="\" with="\\"/>
</translation name=php>
</params>
<?php
// Nimmt eine Bestellung aus dem Bestellformular des Shops entgegen und sendet sie per E-Mail an
// die Bestelladresse des Shops. Der Empfänger steht beim Erstellen des Shops fest; nichts, was
// gesendet wird, kann ihn ändern. Ein Wert mit Zeilenumbruch in einer Kopfzeile der E-Mail wird
// abgelehnt, und jeder gesendete Text, den die Antwortseite zeigt, wird maskiert. Eine Bestellung
// geht ganz oder gar nicht: ein Feld, das nicht mitgesendet werden kann, lehnt sie ab.
declare(strict_types=1);

const ORDER_ADDRESS = '<macro name=optionsOrdermail/>';
const SHOP_NAME = '<macro name=optionsCompany/>';
const MAX_FIELDS = 200;
const MAX_LENGTH = 20000;      // Bytes je Feld
const MAX_NAME_PART = 100;     // Zeichen von Vor- und Nachname im Betreff
const HEADER_WORD_BYTES = 39;  // Bytes je kodiertem Wort: jede Zeile des Betreffs bleibt kurz

function h(string $text): string
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML5, 'UTF-8');
}

function posted(string $name): string
{
    $value = $_POST[$name] ?? '';
    return is_string($value) ? trim($value) : '';
}

function has_line_break(string $value): bool
{
    return strpbrk($value, "\r\n\0") !== false;
}

// Die Zeichen eines UTF-8-Textes; ein Text, der kein UTF-8 ist, zerfällt in seine Bytes.
function characters(string $text): array
{
    $parts = preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY);
    return is_array($parts) ? $parts : str_split($text);
}

function cut(string $text, int $length): string
{
    $chars = characters($text);
    return count($chars) > $length ? implode('', array_slice($chars, 0, $length)) . '…' : $text;
}

// Eine Kopfzeile in kodierten Wörtern aus ganzen Zeichen, gefaltet: keine Zeile wird zu lang.
function mime_header(string $value): string
{
    $words = [];
    $word = '';
    foreach (characters($value) as $char) {
        if ($word !== '' && strlen($word) + strlen($char) > HEADER_WORD_BYTES) {
            $words[] = $word;
            $word = '';
        }
        $word .= $char;
    }
    $words[] = $word;
    return implode("\r\n ", array_map(fn(string $w): string => '=?UTF-8?B?' . base64_encode($w) . '?=', $words));
}

function answer(int $status, string $title, string $text, string $details = '', bool $done = false): void
{
    http_response_code($status);
    header('Content-Type: text/html; charset=utf-8');
    header('X-Content-Type-Options: nosniff');
    echo "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n";
    echo "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    echo '<title>' . h($title) . ' – ' . h(SHOP_NAME) . "</title>\n";
    echo "<link rel=\"stylesheet\" href=\"../style.css\">\n</head>\n<body>\n";
    echo "<header class=\"kopf\"><div class=\"kopf-innen\"><a class=\"marke\" href=\"main.htm\">";
    echo '<span class="firma">' . h(SHOP_NAME) . "</span></a></div></header>\n";
    echo "<div class=\"seite einspaltig\">\n<main id=\"inhalt\">\n";
    echo '<h1>' . h($title) . "</h1>\n";
    echo '<p>' . h($text) . "</p>\n";
    if ($details !== '') {
        echo '<pre class="bestellung">' . h($details) . "</pre>\n";
    }
    echo "<p><a class=\"knopf zweit\" href=\"main.htm\">Zurück zum Shop</a></p>\n";
    echo "</main>\n</div>\n";
    if ($done) {
        echo "<script>try { localStorage.removeItem('zarvoWarenkorb'); } catch (e) {}</script>\n";
    }
    echo "</body>\n</html>\n";
    exit;
}

if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST') {
    header('Allow: POST');
    answer(405, 'Keine Bestellung', 'Bestellungen nimmt diese Seite nur aus dem Bestellformular des Shops entgegen.');
}
if (!filter_var(ORDER_ADDRESS, FILTER_VALIDATE_EMAIL)) {
    answer(500, 'Bestellung nicht möglich', 'Für diesen Shop ist keine gültige Bestelladresse eingerichtet. Bitte wenden Sie sich direkt an uns.');
}
if (count($_POST) > MAX_FIELDS) {
    answer(400, 'Bestellung abgelehnt', 'Das Bestellformular enthält zu viele Felder.');
}
foreach ($_POST as $name => $value) {
    if (!is_string($value)) {
        answer(400, 'Bestellung abgelehnt', 'Das Bestellformular enthält ein ungültiges Feld: ' . $name . '. Ihre Bestellung wurde nicht gesendet.');
    }
    if (strlen($value) > MAX_LENGTH) {
        answer(413, 'Bestellung zu umfangreich', 'Das Feld „' . $name . '“ ist zu lang, um es zu senden. Ihre Bestellung wurde nicht gesendet. Bitte teilen Sie sie auf mehrere Bestellungen auf oder wenden Sie sich direkt an uns.');
    }
}

$customerMail = posted('EMail');
$customerName = trim(posted('Vorname') . ' ' . posted('Nachname'));
$order = posted('Bestellung');

if ($customerName === '' || $customerMail === '' || $order === '') {
    answer(400, 'Angaben fehlen', 'Bitte geben Sie Ihren Namen und Ihre E-Mail-Adresse an und legen Sie mindestens einen Artikel in den Warenkorb.');
}

$subject = 'Bestellung von ' . trim(cut(posted('Vorname'), MAX_NAME_PART) . ' ' . cut(posted('Nachname'), MAX_NAME_PART));
$headerValues = [ORDER_ADDRESS, SHOP_NAME, $subject, $customerMail, $customerName];
foreach ($headerValues as $value) {
    if (has_line_break($value)) {
        answer(400, 'Bestellung abgelehnt', 'Name und E-Mail-Adresse dürfen keine Zeilenumbrüche enthalten.');
    }
}
if (!filter_var($customerMail, FILTER_VALIDATE_EMAIL)) {
    answer(400, 'Bestellung abgelehnt', 'Die E-Mail-Adresse ist ungültig: ' . $customerMail);
}

$body = 'Neue Bestellung über den Shop ' . SHOP_NAME . "\n\n";
foreach ($_POST as $name => $value) {
    $label = str_replace(["\r", "\n"], ' ', (string)$name);
    $text = str_replace("\r\n", "\n", trim($value));
    if (strpos($text, "\n") !== false) {
        $body .= $label . ":\n" . $text . "\n\n";
    } else {
        $body .= $label . ': ' . $text . "\n";
    }
}

$headers = [
    'From' => ORDER_ADDRESS,
    'Reply-To' => $customerMail,
    'MIME-Version' => '1.0',
    'Content-Type' => 'text/plain; charset=UTF-8',
    'Content-Transfer-Encoding' => 'quoted-printable',
];
// Quoted-printable hält jede Zeile des Textes kurz, wie lang ein Feld auch ist.
$body = quoted_printable_encode(str_replace("\n", "\r\n", $body));
if (!mail(ORDER_ADDRESS, mime_header($subject), $body, $headers)) {
    answer(500, 'Bestellung nicht versendet', 'Ihre Bestellung konnte nicht versendet werden. Bitte versuchen Sie es später noch einmal oder wenden Sie sich direkt an uns.');
}

answer(200, 'Vielen Dank für Ihre Bestellung', 'Vielen Dank, ' . $customerName . '! Wir haben Ihre Bestellung erhalten und melden uns in Kürze.', $order, true);
