#include "data/Field.h"
#include "exchange/DelimitedText.h"
#include "exchange/ExportFile.h"
#include "exchange/TableExport.h"
#include "exchange/TableImport.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <locale.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

bool isTextField(const TField* f) {
    return f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftMemo ||
           f->DataType() == TFieldType::ftGraphic || f->DataType() == TFieldType::ftUnknown;
}

std::string xmlEscape(const std::string& text, bool lineBreaks = false) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\r':
            out += lineBreaks ? "" : "&#13;";
            break;
        case '\n':
            out += lineBreaks ? "<br>" : "&#10;";
            break;
        default:
            // Control characters other than the tab cannot stand in XML 1.0.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                out += c;
        }
    }
    return out;
}

// Characters of a UTF-8 text (for padding to a width).
size_t charCount(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::string lineFeeds(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

// A workbook's text with each "_" that begins what reads as an escape ("_xHHHH_", the UTF-16
// unit HHHH) escaped itself as "_x005F_", so that a spreadsheet program shows the text as typed;
// the workbook library escapes control characters only.
std::string literalUnderscores(const std::string& text) {
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            hex(text[i + 2]) && hex(text[i + 3]) && hex(text[i + 4]) && hex(text[i + 5]))
            out += "_x005F";
        out += text[i];
    }
    return out;
}

// The C locale's number format for this thread while it lives: the workbook library writes its
// numbers with the C library's formatting, which under a German locale would write "12,5" and
// make the workbook unreadable.
class TCNumbers {
public:
    TCNumbers()
        : c_(newlocale(LC_NUMERIC_MASK, "C", nullptr)), old_(c_ ? uselocale(c_) : nullptr) {}
    ~TCNumbers() {
        if (c_) {
            uselocale(old_);
            freelocale(c_);
        }
    }
    TCNumbers(const TCNumbers&) = delete;
    TCNumbers& operator=(const TCNumbers&) = delete;

private:
    locale_t c_;
    locale_t old_;
};

// The odd rows' light blue of the money style, as RGB.
constexpr unsigned kOddRowColour = 0xF0FBFF;

} // namespace

namespace ExportWriters {

std::string Delimited(const TExportRows& rows, const TExportSettings& settings,
                      const std::string& separator, bool quoteTexts) {
    std::string out;
    auto writeRow = [&](const std::vector<TExportCell>& cells, bool title) {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += separator;
            bool quote =
                quoteTexts && !title && !cells[i].Text.empty() && isTextField(rows.Fields[i]);
            out += DelimitedText::Cell(cells[i].Text, separator, settings.TextQualifier, quote);
        }
        out += settings.RecordSeparator;
    };
    if (!rows.Title.empty())
        writeRow(rows.Title, true);
    for (const auto& record : rows.Records)
        writeRow(record, false);
    return out;
}

std::string Fixed(const TExportRows& rows, const TExportSettings& settings) {
    std::vector<size_t> widths(rows.Fields.size(), 0);
    auto measure = [&](const std::vector<TExportCell>& cells) {
        for (size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], charCount(cells[i].Text));
    };
    measure(rows.Title);
    for (const auto& record : rows.Records)
        measure(record);
    std::string out;
    auto writeRow = [&](const std::vector<TExportCell>& cells) {
        for (size_t i = 0; i < cells.size(); ++i) {
            std::string text = cells[i].Text;
            std::replace(text.begin(), text.end(), '\r', ' ');
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::string pad(widths[i] - charCount(cells[i].Text), ' ');
            out += cells[i].Numeric ? pad + text : text + pad;
        }
        out += settings.RecordSeparator;
    };
    if (!rows.Title.empty())
        writeRow(rows.Title);
    for (const auto& record : rows.Records)
        writeRow(record);
    return out;
}

std::string Html(const TExportRows& rows, const TExportSettings& settings) {
    const char* charset = settings.CharacterSet == TCharacterSet::Ansi ? "windows-1252" : "utf-8";
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"" + std::string(charset) +
                      "\">\n<title>" + xmlEscape(rows.TableName) +
                      "</title>\n<style>\n"
                      "table { border-collapse: collapse; font-family: sans-serif; }\n"
                      "th, td { border: 1px solid #9bb; padding: 2px 6px; vertical-align: top; }\n"
                      "th { background: #3a6ea5; color: #fff; }\n"
                      "tr.odd td { background: #f0fbff; }\n"
                      "td.num { text-align: right; }\n</style>\n</head>\n<body>\n<table>\n";
    if (!rows.Title.empty()) {
        out += "<tr>";
        for (const auto& cell : rows.Title)
            out += "<th>" + xmlEscape(cell.Text) + "</th>";
        out += "</tr>\n";
    }
    for (size_t r = 0; r < rows.Records.size(); ++r) {
        out += r % 2 == 0 ? "<tr class=\"odd\">" : "<tr>";
        for (const auto& cell : rows.Records[r])
            out += std::string(cell.Numeric ? "<td class=\"num\">" : "<td>") +
                   xmlEscape(cell.Text, true) + "</td>";
        out += "</tr>\n";
    }
    return out + "</table>\n</body>\n</html>\n";
}

std::string Xml(const TExportRows& rows) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export table=\"" +
                      xmlEscape(rows.TableName) + "\">\n  <fields>\n";
    for (const std::string& name : rows.FieldNames)
        out += "    <field name=\"" + xmlEscape(name) + "\"/>\n";
    out += "  </fields>\n";
    for (const auto& record : rows.Records) {
        out += "  <record>\n";
        for (size_t i = 0; i < record.size(); ++i)
            out += "    <value field=\"" + xmlEscape(rows.FieldNames[i]) + "\">" +
                   xmlEscape(record[i].Text) + "</value>\n";
        out += "  </record>\n";
    }
    return out + "</export>\n";
}

std::string Sql(const TExportRows& rows, const TExportSettings& settings) {
    std::string columns;
    for (size_t i = 0; i < rows.FieldNames.size(); ++i)
        columns += (i ? ", " : "") + std::string("\"") + rows.FieldNames[i] + "\"";
    std::string out;
    for (const auto& record : rows.Records) {
        out += "INSERT INTO \"" + rows.TableName + "\" (" + columns + ") VALUES (";
        for (size_t i = 0; i < record.size(); ++i) {
            if (i > 0)
                out += ", ";
            const TExportCell& cell = record[i];
            if (cell.Numeric) {
                out += ImportReaders::NumberText(cell.Number, ".");
            } else if (cell.Text.empty()) {
                out += "NULL";
            } else {
                out += "'";
                for (char c : cell.Text)
                    out += c == '\'' ? std::string("''") : std::string(1, c);
                out += "'";
            }
        }
        out += ");" + settings.RecordSeparator;
    }
    return out;
}

std::vector<std::vector<std::string>>
EncodedTexts(const TExportRows& rows,
             const std::function<std::string(const std::string&)>& encode) {
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows.Records.size());
    for (const auto& record : rows.Records) {
        texts.emplace_back();
        for (const TExportCell& cell : record)
            texts.back().push_back(encode(cell.Text));
    }
    return texts;
}

std::vector<int> TextWidths(const TExportRows& rows,
                            const std::vector<std::vector<std::string>>& texts, int limit,
                            const std::string& kind) {
    // A longer text than the format holds is refused rather than cut.
    std::vector<int> widths(rows.Fields.size(), 1);
    for (size_t r = 0; r < texts.size(); ++r)
        for (size_t c = 0; c < widths.size(); ++c) {
            int bytes = static_cast<int>(texts[r][c].size());
            if (bytes > limit && !rows.Records[r][c].Numeric)
                throw std::runtime_error(
                    "Das Feld " + rows.FieldNames[c] + " des " + std::to_string(r + 1) +
                    ". Datensatzes ist " + std::to_string(bytes) + " Zeichen lang; ein " + kind +
                    "-Textfeld fasst höchstens " + std::to_string(limit) +
                    ". Bitte wählen Sie ein anderes Format oder lassen Sie die Spalte weg.");
            widths[c] = std::max(widths[c], bytes);
        }
    return widths;
}

void Xlsx(const TExportRows& rows, const std::string& path) {
    TCNumbers numbers;
    // The workbook library writes under names of its own: into a folder of a unique name beside
    // the export, from where the finished workbook is copied into place.
    TExportFile target(path);
    TWorkFolder work(path);
    const std::string part = work.Path() + "/book.xlsx";
    auto cannotWrite = [&] { return CannotWrite(path); };
    // Each row is written out when the next one begins, into temporary files in that folder,
    // instead of the whole sheet being held until the close.
    std::string folder = work.Path();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    // The rows wait in a deleted temporary file that the workbook closes only when its close
    // succeeds; otherwise it is closed here, after the workbook is freed, or its room stays
    // taken until the program ends.
    struct TSpill {
        int Fd = -1;
        struct stat Was {};
        bool Closed = false;
        ~TSpill() {
            struct stat now {};
            if (!Closed && Fd >= 0 && fstat(Fd, &now) == 0 && now.st_nlink == 0 &&
                now.st_dev == Was.st_dev && now.st_ino == Was.st_ino)
                ::close(Fd);
        }
    } spill;
    lxw_workbook* book = workbook_new_opt(part.c_str(), &options);
    if (!book)
        throw cannotWrite();
    struct TDiscard {
        lxw_workbook*& Book;
        const std::string& Part;
        ~TDiscard() {
            if (Book) {
                lxw_workbook_free(Book);
                std::remove(Part.c_str());
            }
        }
    } discard{book, part};
    // A value the workbook cannot take is refused, never left out of the file.
    auto check = [&](lxw_error result, size_t record, size_t column) {
        if (result == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            throw std::runtime_error(
                "Das Feld " + rows.FieldNames[column] + " des " + std::to_string(record) +
                ". Datensatzes ist zu lang für eine Excel-Zelle (höchstens 32.767 Zeichen). "
                "Bitte wählen Sie ein anderes Format oder lassen Sie die Spalte weg.");
        if (result != LXW_NO_ERROR)
            throw cannotWrite();
    };
    std::string sheetName = rows.TableName.empty() ? "Tabelle1" : rows.TableName.substr(0, 31);
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format* odd = workbook_add_format(book);
    format_set_bg_color(odd, kOddRowColour);
    format_set_text_wrap(odd);
    lxw_format* even = workbook_add_format(book);
    format_set_text_wrap(even);
    if (sheet && sheet->optimize_tmpfile) {
        spill.Fd = fileno(sheet->optimize_tmpfile);
        if (fstat(spill.Fd, &spill.Was) != 0)
            spill.Fd = -1;
    }
    if (!sheet || !title || !odd || !even)
        throw cannotWrite();
    lxw_row_t row = 0;
    if (!rows.Title.empty()) {
        for (size_t c = 0; c < rows.Title.size(); ++c)
            check(worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c),
                                         rows.Title[c].Text.c_str(), title),
                  0, c);
        ++row;
    }
    for (size_t r = 0; r < rows.Records.size(); ++r, ++row) {
        lxw_format* format = r % 2 == 0 ? odd : even;
        for (size_t c = 0; c < rows.Records[r].size(); ++c) {
            const TExportCell& cell = rows.Records[r][c];
            auto col = static_cast<lxw_col_t>(c);
            if (cell.Numeric)
                check(worksheet_write_number(sheet, row, col, cell.Number, format), r + 1, c);
            else if (cell.Text.empty())
                check(worksheet_write_blank(sheet, row, col, format), r + 1, c);
            else // a line break inside a cell is a line feed alone in a workbook
                check(worksheet_write_string(sheet, row, col,
                                             literalUnderscores(lineFeeds(cell.Text)).c_str(),
                                             format),
                      r + 1, c);
        }
    }
    const lxw_error closed = workbook_close(book);
    book = nullptr; // freed by the close, whatever its result
    if (closed == LXW_NO_ERROR)
        spill.Closed = true;
    if (closed != LXW_NO_ERROR)
        throw cannotWrite();
    target.WriteFileContents(part);
    target.Commit();
}

} // namespace ExportWriters
