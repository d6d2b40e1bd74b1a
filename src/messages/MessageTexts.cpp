#include "messages/TableTexts.h"

namespace zv::messages {
namespace {

// Messages with a text, by id; a line break inside a message is CR LF.
constexpr MessageText Messages[] = {
    {0, "Konnte das Backup nicht einlesen."},
    {2, "Konnte leider keine Verbindung herstellen."},
    {3, "Der Vorgang wurde abgebrochen."},
    {4, "Der Vorgang wurde abgeschlossen."},
    {5, "Sie müssen ein FTP - Server angeben !"},
    {6, "Sie müssen einen FTP - Port angeben."},
    {11, "Diese Warengruppe beinhaltet Untergruppen.\r\n"
         "Bitte entfernen sie zuerst diese Untergruppen."},
    {12, "Abbruch durch Benutzer."},
    {13, "Ein Fehler ist aufgetreten."},
    {14, "Die Datenbank wurde gespeichert."},
    {15, "Die Datenbank wurde eingelesen."},
    {16, "Das gewählte Layout wurde übernommen."},
    {17, "Eine Sicherungsdatei von diesem Tag liegt bereits vor.\r\n"
         "Möchten Sie diese Sicherungsdatei überschreiben ?"},
    {19, "Möchten Sie das Programm wirklich beenden ?"},
    {20, "Möchten sie die Shopseiten in folgendem Ordner erstellen\r\n"
         "und dann ins Internet hochladen ?\r\n"
         "Ordner: "},
    {22, "Möchten Sie das gewählte Layout übernehmen ?\r\n"
         "Vorhandene Templatedaten werden dann evtl.\r\n"
         "überschrieben !"},
    {27, "Möchten sie nun ein Backup ihrer Datenbank anfertigen ?\r\n"
         "Sie können dann jederzeit das Backup wieder einlesen."},
    {28, "Möchten sie ein bestehendes Backup einlesen ?\r\n"
         "Alle bestehenden Daten werden dann gelöscht !"},
};

} // namespace

std::span<const MessageText> MessageTexts() {
    return Messages;
}

} // namespace zv::messages
