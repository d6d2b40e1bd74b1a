#include "pages/ExportDialog.h"

#include "data/Table.h"
#include "pages/ExchangeWidgets.h"
#include "platform/PlatformServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FormatEntry {
    TExportFormat format;
    const char* name;
    const char* extension; // empty: no file
    bool characterSet;     // written in the chosen character set
};
constexpr FormatEntry kFormats[] = {
    {TExportFormat::Text, "Textdatei mit Trennzeichen (CSV, TXT)", ".txt", true},
    {TExportFormat::Xlsx, "Excel-Arbeitsmappe (XLSX)", ".xlsx", false},
    {TExportFormat::Html, "HTML-Seite", ".html", true},
    {TExportFormat::Xml, "XML-Datei", ".xml", false},
    {TExportFormat::Sql, "SQL-Befehle (INSERT)", ".sql", true},
    {TExportFormat::Rtf, "Word-Dokument (RTF)", ".rtf", false},
    {TExportFormat::Sylk, "SYLK-Tabelle", ".slk", true},
    {TExportFormat::Dif, "DIF-Tabelle", ".dif", true},
    {TExportFormat::Ldif, "LDIF-Verzeichnisdatei", ".ldif", false},
    {TExportFormat::Pdf, "PDF-Dokument", ".pdf", false},
    {TExportFormat::Dbase, "dBase-Tabelle (DBF)", ".dbf", true},
    {TExportFormat::Paradox, "Paradox-Tabelle (DB)", ".db", false},
    {TExportFormat::Spss, "SPSS-Datendatei (SAV)", ".sav", false},
    {TExportFormat::Clipboard, "Zwischenablage", "", false},
};

const FormatEntry& entryOf(TExportFormat format) {
    for (const FormatEntry& f : kFormats)
        if (f.format == format)
            return f;
    return kFormats[0];
}

} // namespace

TExportDialog::TExportDialog(QWidget* parent, TExportSettings& settings, const TTable& table)
    : QDialog(parent), settings_(settings) {
    setObjectName("smew");
    setWindowTitle("Export-Assistent");
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    auto* target = new QGroupBox("Ziel", this);
    auto* targetForm = new QFormLayout(target);
    Format = new QComboBox(target);
    Format->setObjectName("Format");
    for (const FormatEntry& f : kFormats)
        Format->addItem(f.name, static_cast<int>(f.format));
    Format->setCurrentIndex(Format->findData(static_cast<int>(settings.TableType)));
    targetForm->addRow("Format:", Format);
    targetForm->addRow("Datei:", ExchangeWidgets::FileLine(target, FileName, true,
                                                           "Exportdatei wählen", "Alle Dateien|*"));
    FileName->setText(QString::fromStdString(settings.FileName));
    OpenAfter = ExchangeWidgets::CheckBox(target, "Ergebnis nach dem Export öffnen", "OpenAfter",
                                          settings.OpenAfterExport);
    targetForm->addRow(OpenAfter);
    left->addWidget(target);

    auto* text = new QGroupBox("Textformat", this);
    auto* textForm = new QFormLayout(text);
    Separator = ExchangeWidgets::ShortEdit(
        text, "Separator", ExchangeWidgets::ShownSeparator(settings.Separator).toStdString());
    textForm->addRow("Trennzeichen:", Separator);
    Qualifier = ExchangeWidgets::ShortEdit(text, "TextQualifier", settings.TextQualifier);
    textForm->addRow("Textbegrenzer:", Qualifier);
    RecordSeparator = ExchangeWidgets::RecordSeparatorBox(text, settings.RecordSeparator);
    textForm->addRow("Zeilenende:", RecordSeparator);
    CharacterSet = new QComboBox(text);
    CharacterSet->setObjectName("CharacterSet");
    CharacterSet->addItem("ANSI (Windows-1252)");
    CharacterSet->addItem("UTF-8");
    CharacterSet->setCurrentIndex(settings.CharacterSet == TCharacterSet::Utf8 ? 1 : 0);
    textForm->addRow("Zeichensatz:", CharacterSet);
    Fixed = ExchangeWidgets::CheckBox(text, "Feste Spaltenbreite", "Fixed", settings.Fixed);
    AddTitle =
        ExchangeWidgets::CheckBox(text, "Feldnamen als Titelzeile", "AddTitle", settings.AddTitle);
    textForm->addRow(Fixed);
    textForm->addRow(AddTitle);
    left->addWidget(text);

    auto* values = new QGroupBox("Werte", this);
    auto* valueForm = new QFormLayout(values);
    DateOrder = new QComboBox(values);
    DateOrder->setObjectName("DateOrder");
    DateOrder->addItems({"Tag, Monat, Jahr", "Monat, Tag, Jahr", "Jahr, Monat, Tag"});
    DateOrder->setCurrentIndex(static_cast<int>(settings.Dates.DateOrder));
    valueForm->addRow("Datumsfolge:", DateOrder);
    DateSeparator =
        ExchangeWidgets::ShortEdit(values, "DateSeparator", settings.Dates.DateSeparator);
    TimeSeparator =
        ExchangeWidgets::ShortEdit(values, "TimeSeparator", settings.Dates.TimeSeparator);
    valueForm->addRow("Datums-/Zeittrenner:", ExchangeWidgets::Pair(DateSeparator, TimeSeparator));
    FourDigitYear = ExchangeWidgets::CheckBox(values, "Vierstellige Jahreszahl", "FourDigitYear",
                                              settings.Dates.FourDigitYear);
    LeadingZero = ExchangeWidgets::CheckBox(values, "Führende Nullen im Datum", "LeadingZero",
                                            settings.Dates.LeadingZero);
    valueForm->addRow(FourDigitYear);
    valueForm->addRow(LeadingZero);
    Decimal = ExchangeWidgets::ShortEdit(values, "DecimalSeparator", settings.DecimalSeparator);
    valueForm->addRow("Dezimaltrennzeichen:", Decimal);
    // Truth values are always written as "True" and "False" (the import reads them so): shown,
    // not offered.
    TrueText = ExchangeWidgets::ShortEdit(values, "BooleanTrue", "True");
    FalseText = ExchangeWidgets::ShortEdit(values, "BooleanFalse", "False");
    for (QLineEdit* fixed : {TrueText, FalseText}) {
        fixed->setReadOnly(true);
        fixed->setEnabled(false);
    }
    valueForm->addRow("Ja / Nein als:", ExchangeWidgets::Pair(TrueText, FalseText));
    BlankIfZero = ExchangeWidgets::CheckBox(values, "Null als leere Zelle", "BlankIfZero",
                                            settings.BlankIfZero);
    CurrentOnly = ExchangeWidgets::CheckBox(values, "Nur den aktuellen Datensatz",
                                            "CurrentRecordOnly", settings.CurrentRecordOnly);
    valueForm->addRow(BlankIfZero);
    valueForm->addRow(CurrentOnly);
    left->addWidget(values);
    columns->addLayout(left, 3);

    auto* fields = new QGroupBox("Spalten", this);
    auto* fieldLayout = new QVBoxLayout(fields);
    Columns = new QListWidget(fields);
    Columns->setObjectName("Columns");
    for (const auto& f : table.Fields()) {
        if (f->Calculated())
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(f->FieldName()), Columns);
        bool chosen = settings.Columns.empty() ||
                      std::find(settings.Columns.begin(), settings.Columns.end(), f->FieldName()) !=
                          settings.Columns.end();
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    fieldLayout->addWidget(Columns);
    auto* allNone = new QHBoxLayout;
    auto* all = new QPushButton("Alle", fields);
    auto* none = new QPushButton("Keine", fields);
    allNone->addWidget(all);
    allNone->addWidget(none);
    allNone->addStretch(1);
    fieldLayout->addLayout(allNone);
    auto setAll = [this](Qt::CheckState state) {
        for (int i = 0; i < Columns->count(); ++i)
            Columns->item(i)->setCheckState(state);
    };
    connect(all, &QPushButton::clicked, this, [setAll] { setAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [setAll] { setAll(Qt::Unchecked); });
    columns->addWidget(fields, 2);
    outer->addLayout(columns, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* run = buttons->addButton("Exportieren", QDialogButtonBox::AcceptRole);
    run->setObjectName("Run");
    run->setDefault(true);
    buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (std::string problem = Problem(); !problem.empty()) {
            Services().ShowMessage(TBoxKind::WarningOk, problem);
            return;
        }
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    connect(Format, &QComboBox::currentIndexChanged, this, [this] {
        // Each format proposes the character set its readers expect.
        auto format = static_cast<TExportFormat>(Format->currentData().toInt());
        CharacterSet->setCurrentIndex(DefaultCharacterSet(format) == TCharacterSet::Utf8 ? 1 : 0);
        formatChanged();
    });
    formatChanged();
    resize(880, 600);
}

void TExportDialog::formatChanged() {
    auto format = static_cast<TExportFormat>(Format->currentData().toInt());
    bool isText = format == TExportFormat::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{Separator, Qualifier, RecordSeparator, Fixed})
        w->setEnabled(isText);
    const FormatEntry& entry = entryOf(format);
    CharacterSet->setEnabled(entry.characterSet);
    bool toFile = *entry.extension != 0;
    FileName->setEnabled(toFile);
    OpenAfter->setEnabled(toFile);
    if (!toFile)
        return;
    // The proposed file gets the format's extension, unless the user chose another one.
    QFileInfo info(FileName->text());
    bool ours = info.suffix().isEmpty();
    for (const FormatEntry& f : kFormats)
        ours = ours || (*f.extension && info.suffix() == QString(f.extension + 1));
    if (ours)
        FileName->setText(info.path() + "/" + info.completeBaseName() + entry.extension);
}

std::string TExportDialog::Problem() const {
    bool any = false;
    for (int i = 0; i < Columns->count(); ++i)
        any = any || Columns->item(i)->checkState() == Qt::Checked;
    if (!any)
        return "Bitte wählen Sie mindestens eine Spalte.";
    if (FileName->isEnabled() && FileName->text().trimmed().isEmpty())
        return "Bitte geben Sie eine Exportdatei an.";
    if (Separator->isEnabled() && !Fixed->isChecked() && Separator->text().isEmpty())
        return "Bitte geben Sie ein Trennzeichen an.";
    return {};
}

void TExportDialog::Apply() {
    settings_.TableType = static_cast<TExportFormat>(Format->currentData().toInt());
    settings_.FileName = FileName->text().toStdString();
    settings_.OpenAfterExport = OpenAfter->isChecked();
    settings_.Separator = ExchangeWidgets::TypedSeparator(Separator->text());
    settings_.TextQualifier = Qualifier->text().toStdString();
    settings_.RecordSeparator = ExchangeWidgets::RecordSeparatorOf(RecordSeparator);
    settings_.CharacterSet =
        CharacterSet->currentIndex() == 1 ? TCharacterSet::Utf8 : TCharacterSet::Ansi;
    settings_.Fixed = Fixed->isChecked();
    settings_.AddTitle = AddTitle->isChecked();
    settings_.Dates.DateOrder = static_cast<TDateOrder>(DateOrder->currentIndex());
    settings_.Dates.DateSeparator = DateSeparator->text().toStdString();
    settings_.Dates.TimeSeparator = TimeSeparator->text().toStdString();
    settings_.Dates.FourDigitYear = FourDigitYear->isChecked();
    settings_.Dates.LeadingZero = LeadingZero->isChecked();
    settings_.DecimalSeparator = Decimal->text().toStdString();
    settings_.BlankIfZero = BlankIfZero->isChecked();
    settings_.CurrentRecordOnly = CurrentOnly->isChecked();
    settings_.Columns.clear();
    bool all = true;
    for (int i = 0; i < Columns->count(); ++i) {
        if (Columns->item(i)->checkState() == Qt::Checked)
            settings_.Columns.push_back(Columns->item(i)->text().toStdString());
        else
            all = false;
    }
    if (all)
        settings_.Columns.clear(); // every field, also when the table gains one
}
