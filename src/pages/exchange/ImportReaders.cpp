#include "pages/exchange/DelimitedText.h"
#include "pages/exchange/TableImport.h"
#include "pages/exchange/TextCodec.h"

#include <QString>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <freexl.h>
#include <memory>

namespace {

// The whole rows with the first one as titles when asked.
TImportRows fromCells(std::vector<std::vector<TImportValue>> cells, std::vector<int> numbers,
                      bool titleRow) {
    TImportRows rows;
    size_t first = 0;
    if (titleRow && !cells.empty()) {
        for (const auto& title : cells[0])
            rows.Titles.push_back(title.value_or(""));
        first = 1;
    }
    for (size_t i = first; i < cells.size(); ++i) {
        rows.Rows.push_back(std::move(cells[i]));
        rows.RowNumbers.push_back(numbers[i]);
    }
    return rows;
}

std::string numberText(double value, const std::string& decimal) {
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string text(buf, end);
    size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, decimal);
    return text;
}

struct XlsCloser {
    void operator()(const void* handle) const { freexl_close(handle); }
};

} // namespace

namespace ImportReaders {

TImportRows ReadText(const std::string& bytes, const TImportSettings& settings) {
    std::vector<int> lines;
    auto parsed = DelimitedText::Parse(TextCodec::DecodeTextFile(bytes), settings.FieldDelimiter,
                                       settings.TextQualifier, settings.RecordSeparator, &lines);
    std::vector<std::vector<TImportValue>> cells;
    for (auto& row : parsed)
        cells.emplace_back(row.begin(), row.end());
    return fromCells(std::move(cells), std::move(lines), settings.TitleRow);
}

TImportRows ReadXml(const std::string& bytes) {
    TImportRows rows;
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    int record = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"field") {
            rows.Titles.push_back(xml.attributes().value("name").toString().toStdString());
        } else if (xml.name() == u"record") {
            rows.Rows.emplace_back(rows.Titles.size(), TImportValue(""));
            rows.RowNumbers.push_back(++record);
        } else if (xml.name() == u"value" && !rows.Rows.empty()) {
            QString field = xml.attributes().value("field").toString();
            std::string text = xml.readElementText().toStdString();
            for (size_t i = 0; i < rows.Titles.size(); ++i)
                if (field.compare(QString::fromStdString(rows.Titles[i]), Qt::CaseInsensitive) == 0)
                    rows.Rows.back()[i] = text;
        }
    }
    if (xml.hasError())
        throw std::runtime_error(
            "Die XML-Datei kann nicht gelesen werden: " + xml.errorString().toStdString() +
            " (Zeile " + std::to_string(xml.lineNumber()) + ")");
    return rows;
}

TImportRows ReadXls(const std::string& path, const TImportSettings& settings) {
    const void* raw = nullptr;
    if (freexl_open(path.c_str(), &raw) != FREEXL_OK) {
        if (raw)
            freexl_close(raw);
        throw std::runtime_error("Die Datei \"" + path + "\" ist keine lesbare XLS-Datei.");
    }
    std::unique_ptr<const void, XlsCloser> book(raw);
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_select_active_worksheet(raw, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(raw, &rowCount, &columnCount) != FREEXL_OK)
        throw std::runtime_error("Die Datei \"" + path + "\" enthält kein lesbares Arbeitsblatt.");
    std::vector<std::vector<TImportValue>> cells;
    std::vector<int> numbers;
    for (unsigned int r = 0; r < rowCount; ++r) {
        std::vector<TImportValue> row;
        bool any = false;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(raw, r, c, &cell) != FREEXL_OK) {
                row.emplace_back();
                continue;
            }
            switch (cell.type) {
            case FREEXL_CELL_INT:
                row.emplace_back(std::to_string(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                row.emplace_back(numberText(cell.value.double_value, settings.DecimalSeparator));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                row.emplace_back(std::string(cell.value.text_value ? cell.value.text_value : ""));
                break;
            default:
                row.emplace_back();
            }
            any = any || row.back().has_value();
        }
        if (any) {
            cells.push_back(std::move(row));
            numbers.push_back(static_cast<int>(r) + 1);
        }
    }
    return fromCells(std::move(cells), std::move(numbers), settings.TitleRow);
}

TImportRows Read(const TImportSettings& settings) {
    switch (settings.Format) {
    case TImportFormat::Xls:
        return ReadXls(settings.SourceFileName, settings);
    case TImportFormat::Xml:
        return ReadXml(ReadWholeFile(settings.SourceFileName));
    default:
        return ReadText(ReadWholeFile(settings.SourceFileName), settings);
    }
}

} // namespace ImportReaders
