#include "pages/ImportDialog.h"

#include "data/Table.h"
#include "pages/ExchangeWidgets.h"
#include "platform/PlatformServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

namespace {

const char* kSpecFilter = "Importvorgaben|*.imp|Alle Dateien|*";

} // namespace

TImportDialog::TImportDialog(QWidget* parent, TImportSettings& settings, TTable& table)
    : QDialog(parent), settings_(settings), table_(table) {
    setObjectName("smiw");
    setWindowTitle("Import-Assistent");
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    auto* source = new QGroupBox("Quelle", this);
    auto* sourceForm = new QFormLayout(source);
    Format = new QComboBox(source);
    Format->setObjectName("Format");
    Format->addItem("Textdatei mit Trennzeichen (CSV, TXT)", static_cast<int>(TImportFormat::Text));
    Format->addItem("XML-Datei (aus dem Export)", static_cast<int>(TImportFormat::Xml));
    Format->addItem("Excel 97-2003 (XLS)", static_cast<int>(TImportFormat::Xls));
    Format->addItem("Excel-Arbeitsmappe (XLSX)", static_cast<int>(TImportFormat::Xlsx));
    Format->addItem("dBase-Tabelle (DBF)", static_cast<int>(TImportFormat::Dbase));
    Format->addItem("Paradox-Tabelle (DB)", static_cast<int>(TImportFormat::Paradox));
    Format->addItem("Lotus 1-2-3 (WKS, WK1 ...)", static_cast<int>(TImportFormat::Lotus));
    Format->addItem("Quattro Pro (WQ1, WB1 ...)", static_cast<int>(TImportFormat::QuattroPro));
    Format->addItem("Access-Datenbank (MDB, ACCDB)", static_cast<int>(TImportFormat::Access));
    sourceForm->addRow("Format:", Format);
    sourceForm->addRow("Datei:", ExchangeWidgets::FileLine(source, FileName, false,
                                                           "Importdatei wählen", "Alle Dateien|*"));
    Mode = new QComboBox(source);
    Mode->setObjectName("Mode");
    Mode->addItem("Anfügen oder aktualisieren (nach Id)");
    Mode->addItem("Nur anfügen");
    Mode->addItem("Nur vorhandene aktualisieren (nach Id)");
    sourceForm->addRow("Modus:", Mode);
    left->addWidget(source);

    auto* text = new QGroupBox("Textformat", this);
    auto* textForm = new QFormLayout(text);
    Delimiter = ExchangeWidgets::ShortEdit(text, "FieldDelimiter");
    Qualifier = ExchangeWidgets::ShortEdit(text, "TextQualifier");
    textForm->addRow("Trennzeichen:", Delimiter);
    textForm->addRow("Textbegrenzer:", Qualifier);
    RecordSeparator = ExchangeWidgets::RecordSeparatorBox(text, settings.RecordSeparator);
    textForm->addRow("Zeilenende:", RecordSeparator);
    TitleRow = ExchangeWidgets::CheckBox(text, "Erste Zeile enthält Spaltentitel", "TitleRow");
    textForm->addRow(TitleRow);
    left->addWidget(text);

    auto* values = new QGroupBox("Werte", this);
    auto* valueForm = new QFormLayout(values);
    Thousand = ExchangeWidgets::ShortEdit(values, "ThousandSeparator");
    Decimal = ExchangeWidgets::ShortEdit(values, "DecimalSeparator");
    valueForm->addRow("Tausender / Dezimal:", ExchangeWidgets::Pair(Thousand, Decimal));
    Currency = ExchangeWidgets::ShortEdit(values, "CurrencyString");
    valueForm->addRow("Währungstext:", Currency);
    DateSeparator = ExchangeWidgets::ShortEdit(values, "DateSeparator");
    TimeSeparator = ExchangeWidgets::ShortEdit(values, "TimeSeparator");
    valueForm->addRow("Datums-/Zeittrenner:", ExchangeWidgets::Pair(DateSeparator, TimeSeparator));
    FourDigitYear = ExchangeWidgets::CheckBox(values, "Vierstellige Jahreszahl", "FourDigitYear");
    LeadingZero = ExchangeWidgets::CheckBox(values, "Führende Nullen im Datum", "LeadingZero");
    valueForm->addRow(FourDigitYear);
    valueForm->addRow(LeadingZero);
    TrueText = ExchangeWidgets::ShortEdit(values, "BooleanTrue");
    FalseText = ExchangeWidgets::ShortEdit(values, "BooleanFalse");
    valueForm->addRow("Ja / Nein als:", ExchangeWidgets::Pair(TrueText, FalseText));
    left->addWidget(values);
    left->addStretch(1);
    columns->addLayout(left, 0);

    auto* right = new QVBoxLayout;
    auto* mapping = new QGroupBox("Zuordnung der Spalten zu den Feldern", this);
    auto* mappingLayout = new QVBoxLayout(mapping);
    MappingTable = new QTableWidget(0, 2, mapping);
    MappingTable->setObjectName("Mapping");
    MappingTable->setHorizontalHeaderLabels({"Feld", "Spalte der Datei"});
    MappingTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    MappingTable->horizontalHeader()->setStretchLastSection(true);
    MappingTable->verticalHeader()->hide();
    MappingTable->verticalHeader()->setDefaultSectionSize(26);
    mappingLayout->addWidget(MappingTable);
    right->addWidget(mapping, 1);

    auto* preview = new QGroupBox("Vorschau der ersten Zeilen", this);
    auto* previewLayout = new QVBoxLayout(preview);
    Preview = new QTableWidget(preview);
    Preview->setObjectName("Preview");
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->horizontalHeader()->setStretchLastSection(true);
    PreviewState = new QLabel(preview);
    PreviewState->setObjectName("PreviewState");
    PreviewState->setWordWrap(true);
    auto* refresh = new QPushButton("Vorschau aktualisieren", preview);
    refresh->setObjectName("Refresh");
    previewLayout->addWidget(Preview, 1);
    auto* stateLine = new QHBoxLayout;
    stateLine->addWidget(PreviewState, 1);
    stateLine->addWidget(refresh);
    previewLayout->addLayout(stateLine);
    right->addWidget(preview, 1);
    columns->addLayout(right, 1);
    outer->addLayout(columns, 1);

    auto* bottom = new QHBoxLayout;
    auto* load = new QPushButton("Vorgabe laden...", this);
    load->setObjectName("LoadSettingsFile");
    auto* save = new QPushButton("Vorgabe speichern...", this);
    save->setObjectName("SaveSettingsFile");
    bottom->addWidget(load);
    bottom->addWidget(save);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    auto* run = buttons->addButton("Importieren", QDialogButtonBox::AcceptRole);
    run->setObjectName("Run");
    run->setDefault(true);
    buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    bottom->addWidget(buttons);
    outer->addLayout(bottom);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // A mapping that would drop every row or read a missing column is fixed here first.
        if (rowsRead_) {
            TImportSettings s;
            read(s);
            TTableImport importer(table_, s);
            std::string problem = importer.MappingProblem(rows_, importer.Mapping(rows_));
            if (!problem.empty()) {
                Services().ShowMessage(TBoxKind::WarningOk, problem);
                return;
            }
        }
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(load, &QPushButton::clicked, this, [this] {
        RunShowingErrors([this] {
            std::string path =
                Services().OpenFileName({"Importvorgabe laden", "", "", kSpecFilter, "imp"});
            if (!path.empty())
                LoadSettingsFile(path);
        });
    });
    connect(save, &QPushButton::clicked, this, [this] {
        RunShowingErrors([this] {
            std::string path =
                Services().SaveFileName({"Importvorgabe speichern", "", "", kSpecFilter, "imp"});
            if (!path.empty())
                SaveSettingsFile(path);
        });
    });
    connect(refresh, &QPushButton::clicked, this, [this] { RefreshPreview(); });
    // A new source or layout reads the file again and maps its columns afresh.
    auto sourceChanged = [this] {
        customMapping_ = false;
        RefreshPreview();
    };
    connect(FileName, &QLineEdit::editingFinished, this, sourceChanged);
    connect(FileName, &QLineEdit::textChanged, this, [this] { customMapping_ = false; });
    connect(Format, &QComboBox::currentIndexChanged, this, sourceChanged);
    connect(TitleRow, &QCheckBox::toggled, this, sourceChanged);
    connect(Delimiter, &QLineEdit::editingFinished, this, sourceChanged);
    connect(Qualifier, &QLineEdit::editingFinished, this, sourceChanged);

    customMapping_ = !settings.Mappings.empty();
    mapping_ = settings.Mappings;
    showSettings(settings);
    RefreshPreview();
    resize(1120, 700);
}

void TImportDialog::showSettings(const TImportSettings& s) {
    const QSignalBlocker b1(Format), b2(TitleRow);
    Format->setCurrentIndex(Format->findData(static_cast<int>(s.Format)));
    FileName->setText(QString::fromStdString(s.SourceFileName));
    Mode->setCurrentIndex(static_cast<int>(s.Mode));
    Delimiter->setText(ExchangeWidgets::ShownSeparator(s.FieldDelimiter));
    Qualifier->setText(QString::fromStdString(s.TextQualifier));
    int at = RecordSeparator->findData(QString::fromStdString(s.RecordSeparator));
    RecordSeparator->setCurrentIndex(at < 0 ? 0 : at);
    TitleRow->setChecked(s.TitleRow);
    Thousand->setText(QString::fromStdString(s.ThousandSeparator));
    Decimal->setText(QString::fromStdString(s.DecimalSeparator));
    Currency->setText(QString::fromStdString(s.CurrencyString));
    DateSeparator->setText(QString::fromStdString(s.Dates.DateSeparator));
    TimeSeparator->setText(QString::fromStdString(s.Dates.TimeSeparator));
    FourDigitYear->setChecked(s.Dates.FourDigitYear);
    LeadingZero->setChecked(s.Dates.LeadingZero);
    TrueText->setText(QString::fromStdString(s.BooleanTrue));
    FalseText->setText(QString::fromStdString(s.BooleanFalse));
}

void TImportDialog::read(TImportSettings& s) const {
    s.Format = static_cast<TImportFormat>(Format->currentData().toInt());
    s.SourceFileName = FileName->text().toStdString();
    s.Mode = static_cast<TImportMode>(Mode->currentIndex());
    s.FieldDelimiter = ExchangeWidgets::TypedSeparator(Delimiter->text());
    s.TextQualifier = Qualifier->text().toStdString();
    s.RecordSeparator = ExchangeWidgets::RecordSeparatorOf(RecordSeparator);
    s.TitleRow = TitleRow->isChecked();
    s.ThousandSeparator = Thousand->text().toStdString();
    s.DecimalSeparator = Decimal->text().toStdString();
    s.CurrencyString = Currency->text().toStdString();
    s.Dates.DateSeparator = DateSeparator->text().toStdString();
    s.Dates.TimeSeparator = TimeSeparator->text().toStdString();
    s.Dates.FourDigitYear = FourDigitYear->isChecked();
    s.Dates.LeadingZero = LeadingZero->isChecked();
    s.BooleanTrue = TrueText->text().toStdString();
    s.BooleanFalse = FalseText->text().toStdString();
    s.Mappings = mapping_;
}

namespace {

// What tells a changed file from the one read: its size and time of change.
std::string fileStamp(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return {};
    auto changed = std::filesystem::last_write_time(path, ec);
    if (ec)
        return {};
    return std::to_string(size) + "/" + std::to_string(changed.time_since_epoch().count());
}

// The settings as far as they decide how the file is read.
TImportSettings reading(TImportSettings s) {
    s.Mappings.clear();
    s.Mode = TImportMode::AppendUpdate;
    return s;
}

} // namespace

const TImportRows* TImportDialog::RowsFor(const TImportSettings& settings) const {
    if (!rowsRead_ || reading(settings) != reading(readWith_) || readStamp_.empty() ||
        fileStamp(settings.SourceFileName) != readStamp_)
        return nullptr;
    return &rows_;
}

void TImportDialog::RefreshPreview() {
    TImportSettings s;
    read(s);
    TImportRows& rows = rows_;
    rows = {};
    rowsRead_ = false;
    try {
        readStamp_ = fileStamp(s.SourceFileName);
        readWith_ = s;
        rows = ImportReaders::Read(s);
        rowsRead_ = true;
        PreviewState->setText(QString("%1 Datenzeilen in der Datei. %2")
                                  .arg(rows.Rows.size())
                                  .arg(QString::fromStdString(rows.Note))
                                  .trimmed());
    } catch (const std::exception& e) {
        PreviewState->setText(QString::fromStdString(e.what()));
    }
    size_t width = rows.Titles.size();
    for (const auto& row : rows.Rows)
        width = std::max(width, row.size());
    int shown = std::min<int>(kPreviewRows, static_cast<int>(rows.Rows.size()));
    Preview->clear();
    Preview->setRowCount(shown);
    Preview->setColumnCount(static_cast<int>(width));
    QStringList headers;
    for (size_t c = 0; c < width; ++c) {
        QString title = c < rows.Titles.size() ? QString::fromStdString(rows.Titles[c]) : "";
        headers << (title.isEmpty() ? QString("Spalte %1").arg(c + 1) : title);
    }
    Preview->setHorizontalHeaderLabels(headers);
    // Rows are numbered as the file counts them, as the import's messages name them.
    QStringList numbers;
    for (int r = 0; r < shown; ++r)
        numbers << QString::number(r < static_cast<int>(rows.RowNumbers.size()) ? rows.RowNumbers[r]
                                                                                : r + 1);
    Preview->setVerticalHeaderLabels(numbers);
    for (int r = 0; r < shown; ++r)
        for (size_t c = 0; c < rows.Rows[r].size(); ++c) {
            QString value = QString::fromStdString(rows.Rows[r][c].value_or(""));
            value.replace("\r\n", " ¶ ").replace('\n', " ¶ ");
            Preview->setItem(r, static_cast<int>(c), new QTableWidgetItem(value));
        }
    Preview->resizeColumnsToContents();
    for (int c = 0; c < Preview->columnCount(); ++c)
        Preview->setColumnWidth(c, std::min(Preview->columnWidth(c), 220));
    if (!customMapping_) {
        s.Mappings.clear();
        mapping_ = TTableImport(table_, s).Mapping(rows);
    }
    fillMapping(rows);
}

void TImportDialog::fillMapping(const TImportRows& rows) {
    int width = static_cast<int>(FileWidth(rows));
    MappingTable->setRowCount(0);
    for (const auto& f : table_.Fields()) {
        if (f->Calculated())
            continue;
        int r = MappingTable->rowCount();
        MappingTable->insertRow(r);
        auto* name = new QTableWidgetItem(QString::fromStdString(f->FieldName()));
        name->setFlags(Qt::ItemIsEnabled);
        MappingTable->setItem(r, 0, name);
        auto* box = new QComboBox(MappingTable);
        box->addItem("(nicht importieren)", -1);
        for (int c = 0; c < width; ++c) { // only the columns the file has
            QString label = QString("Spalte %1").arg(c + 1);
            if (c < static_cast<int>(rows.Titles.size()) && !rows.Titles[c].empty())
                label += ": " + QString::fromStdString(rows.Titles[c]);
            box->addItem(label, c);
        }
        for (const TColumnMapping& m : mapping_)
            if (QString::fromStdString(m.FieldName).compare(name->text(), Qt::CaseInsensitive) == 0)
                box->setCurrentIndex(box->findData(m.Column));
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            customMapping_ = true;
            mapping_ = shownMapping();
        });
        MappingTable->setCellWidget(r, 1, box);
    }
}

std::vector<TColumnMapping> TImportDialog::shownMapping() const {
    std::vector<TColumnMapping> map;
    for (int r = 0; r < MappingTable->rowCount(); ++r) {
        auto* box = qobject_cast<QComboBox*>(MappingTable->cellWidget(r, 1));
        if (box && box->currentData().toInt() >= 0)
            map.push_back(
                {MappingTable->item(r, 0)->text().toStdString(), box->currentData().toInt()});
    }
    return map;
}

void TImportDialog::LoadSettingsFile(const std::string& path) {
    TImportSettings loaded = ImportSettingsFile::Load(path);
    mapping_ = loaded.Mappings;
    customMapping_ = !loaded.Mappings.empty();
    showSettings(loaded);
    RefreshPreview();
}

void TImportDialog::SaveSettingsFile(const std::string& path) {
    TImportSettings s;
    read(s);
    ImportSettingsFile::Save(s, path);
}

void TImportDialog::Apply() {
    read(settings_);
}
