#pragma once

#include "pages/exchange/ExchangeSettings.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TField;
class TTable;

// A value on its way from the file into a field: a text, or nullopt for an empty (Null) value.
using TImportValue = std::optional<std::string>;

// The rows read from a source file: the column titles (empty when the file has no title row)
// and the data rows with the file's row number at which each begins.
struct TImportRows {
    std::vector<std::string> Titles;
    std::vector<std::vector<TImportValue>> Rows;
    std::vector<int> RowNumbers;
};

// An import stopped at a value or a row: the message names the row and, where known, the
// column and field.
class EImportError : public std::runtime_error {
public:
    EImportError(const std::string& message, int row, int column)
        : std::runtime_error(message), Row(row), Column(column) {}
    int Row;
    int Column; // 1-based; 0 when the row as a whole failed
};

// Raised by a before-post handler to drop the row silently; the import goes on.
class EAbortRow : public std::exception {
public:
    const char* what() const noexcept override { return "row dropped"; }
};

// A before-post handler's error about one field (a picture that cannot be read).
class EFieldError : public std::runtime_error {
public:
    EFieldError(const std::string& field, const std::string& message)
        : std::runtime_error(message), FieldName(field) {}
    std::string FieldName;
};

// The readers of the import formats. Each raises std::runtime_error for a file it cannot read.
namespace ImportReaders {
// Text: by the settings' delimiter, qualifier and record separator; a file that is not valid
// UTF-8 is read as Windows-1252. With TitleRow the first row gives the titles.
TImportRows ReadText(const std::string& bytes, const TImportSettings& settings);
// The XML that the export writes; the titles are the field names.
TImportRows ReadXml(const std::string& bytes);
// The first worksheet of an XLS file (numbers as text with the settings' decimal separator).
TImportRows ReadXls(const std::string& path, const TImportSettings& settings);
// The source file of the settings in its format.
TImportRows Read(const TImportSettings& settings);
} // namespace ImportReaders

// How many rows an import stored, and how many it dropped.
struct TImportResult {
    int Stored = 0;
    int Dropped = 0;
    bool Cancelled = false;
};

// Reads rows into an open table in one transaction: all rows are stored, or, when a value, a
// row or the user's cancel stops the import, none. Every value passes OnGetCellParams before it
// reaches its field; the table's BeforePost may drop a row by raising EAbortRow.
class TTableImport {
public:
    using ValueCallback = std::function<void(const TField& field, TImportValue& value)>;
    using Progress = std::function<bool(int done, int total)>;

    TTableImport(TTable& table, const TImportSettings& settings);

    ValueCallback OnGetCellParams;
    Progress OnProgress;

    // The mapping of the settings, or by title (with titles) or by position.
    std::vector<TColumnMapping> Mapping(const TImportRows& rows) const;
    // Raises EImportError for a failing row; the table is then as it was before.
    TImportResult Run(const TImportRows& rows);

    // Stores a value (after the callback) into its field, by the field's type and the settings.
    void Store(TField& field, const TImportValue& value) const;

private:
    void importRow(const std::vector<TImportValue>& row, const std::vector<TColumnMapping>& map,
                   int rowNumber, TImportResult& result);

    TTable& table_;
    const TImportSettings& settings_;
};

// A number text with a full stop as its only separator: with both separators present, the
// thousand separators go and the decimal separator becomes "."; a single kind of separator, be
// it "." or the decimal separator, is the decimal point. The currency text and blanks around
// the number are dropped.
std::string NumberWithPoint(const std::string& text, const std::string& thousand,
                            const std::string& decimal, const std::string& currency = {});
