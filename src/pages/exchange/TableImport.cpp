#include "pages/exchange/TableImport.h"

#include "data/Table.h"

#include <charconv>
#include <climits>
#include <strings.h>

namespace {

std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

void eraseAll(std::string& text, const std::string& part) {
    if (part.empty())
        return;
    for (size_t at; (at = text.find(part)) != std::string::npos;)
        text.erase(at, part.size());
}

bool sameText(const std::string& a, const std::string& b) {
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A whole integer text, or nullopt.
std::optional<long long> readInteger(const std::string& text) {
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string NumberWithPoint(const std::string& text, const std::string& thousand,
                            const std::string& decimal, const std::string& currency) {
    std::string t = text;
    eraseAll(t, currency);
    t = trim(t);
    bool hasDecimal = !decimal.empty() && t.find(decimal) != std::string::npos;
    bool hasThousand = !thousand.empty() && t.find(thousand) != std::string::npos;
    if (hasDecimal && hasThousand && thousand != decimal) {
        eraseAll(t, thousand);
    }
    if (hasDecimal && decimal != ".") {
        size_t at = t.find(decimal);
        t.replace(at, decimal.size(), ".");
    }
    return t;
}

TTableImport::TTableImport(TTable& table, const TImportSettings& settings)
    : table_(table), settings_(settings) {}

std::vector<TColumnMapping> TTableImport::Mapping(const TImportRows& rows) const {
    if (!settings_.Mappings.empty())
        return settings_.Mappings;
    std::vector<TColumnMapping> map;
    int position = 0;
    for (const auto& f : table_.Fields()) {
        if (f->Calculated())
            continue;
        int column = -1;
        if (!rows.Titles.empty()) {
            for (size_t i = 0; i < rows.Titles.size(); ++i)
                if (sameText(trim(rows.Titles[i]), f->FieldName()))
                    column = static_cast<int>(i);
        } else {
            column = position;
        }
        ++position;
        if (column >= 0)
            map.push_back({f->FieldName(), column});
    }
    return map;
}

void TTableImport::Store(TField& field, const TImportValue& value) const {
    if (!value)
        return field.Clear();
    const std::string& text = *value;
    switch (field.DataType()) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint: {
        std::string t = trim(text);
        if (t.empty())
            return field.Clear();
        auto number = readInteger(t);
        long long low = field.DataType() == TFieldType::ftSmallint ? -32768 : INT_MIN;
        long long high = field.DataType() == TFieldType::ftSmallint ? 32767 : INT_MAX;
        if (!number || *number < low || *number > high)
            throw std::runtime_error("'" + text + "' ist keine gültige ganze Zahl");
        return field.SetAsInteger(static_cast<int>(*number));
    }
    case TFieldType::ftFloat: {
        std::string t = NumberWithPoint(text, settings_.ThousandSeparator,
                                        settings_.DecimalSeparator, settings_.CurrencyString);
        if (t.empty())
            return field.Clear();
        double number = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
        if (ec != std::errc() || end != t.data() + t.size())
            throw std::runtime_error("'" + text + "' ist keine gültige Zahl");
        return field.SetAsFloat(number);
    }
    case TFieldType::ftBoolean: {
        std::string t = trim(text);
        if (t.empty())
            return field.Clear();
        if (sameText(t, settings_.BooleanTrue) || t == "True")
            return field.SetAsBoolean(true);
        if (sameText(t, settings_.BooleanFalse) || t == "False")
            return field.SetAsBoolean(false);
        throw std::runtime_error("'" + text + "' ist kein gültiger Wahrheitswert");
    }
    case TFieldType::ftGraphic:
        return field.SetAsBlob(text);
    default:
        return field.SetAsString(text);
    }
}

namespace {

std::string failure(int row, int column, const std::string& field, const std::string& why) {
    std::string where = "Zeile " + std::to_string(row);
    if (column > 0)
        where += ", Spalte " + std::to_string(column);
    if (!field.empty())
        where += " (Feld " + field + ")";
    return "Der Import ist in " + where + " gescheitert: " + why +
           ".\nDie Tabelle wurde nicht verändert.";
}

} // namespace

void TTableImport::importRow(const std::vector<TImportValue>& row,
                             const std::vector<TColumnMapping>& map, int rowNumber,
                             TImportResult& result) {
    auto valueAt = [&](int column) -> TImportValue {
        return column >= 0 && column < static_cast<int>(row.size()) ? row[column]
                                                                    : TImportValue("");
    };
    // The record the row updates: the one with its Id.
    bool exists = false;
    TField* idField = table_.FindField("Id");
    if (idField && settings_.Mode != TImportMode::Append) {
        for (const TColumnMapping& m : map) {
            if (!sameText(m.FieldName, "Id"))
                continue;
            TImportValue id = valueAt(m.Column);
            if (OnGetCellParams)
                OnGetCellParams(*idField, id);
            if (auto number = id ? readInteger(trim(*id)) : std::nullopt)
                exists = *number >= INT_MIN && *number <= INT_MAX &&
                         table_.Locate("Id", static_cast<int>(*number));
        }
    }
    if (settings_.Mode == TImportMode::Update && !exists) {
        ++result.Dropped;
        return;
    }
    exists ? table_.Edit() : table_.Append();
    for (const TColumnMapping& m : map) {
        TField* field = table_.FindField(m.FieldName);
        if (!field)
            continue;
        try {
            TImportValue value = valueAt(m.Column);
            if (OnGetCellParams)
                OnGetCellParams(*field, value);
            Store(*field, value);
        } catch (const std::exception& e) {
            table_.Cancel();
            throw EImportError(failure(rowNumber, m.Column + 1, field->FieldName(), e.what()),
                               rowNumber, m.Column + 1);
        }
    }
    try {
        table_.Post();
        ++result.Stored;
    } catch (const EAbortRow&) {
        table_.Cancel();
        ++result.Dropped;
    } catch (const EFieldError& e) {
        table_.Cancel();
        int column = 0;
        for (const TColumnMapping& m : map)
            if (sameText(m.FieldName, e.FieldName))
                column = m.Column + 1;
        throw EImportError(failure(rowNumber, column, e.FieldName, e.what()), rowNumber, column);
    } catch (const std::exception& e) {
        table_.Cancel();
        throw EImportError(failure(rowNumber, 0, "", e.what()), rowNumber, 0);
    }
}

TImportResult TTableImport::Run(const TImportRows& rows) {
    std::vector<TColumnMapping> map = Mapping(rows);
    TImportResult result;
    table_.StartTransaction();
    try {
        int total = static_cast<int>(rows.Rows.size());
        for (int i = 0; i < total; ++i) {
            if (OnProgress && !OnProgress(i, total)) {
                table_.Rollback();
                result = TImportResult{};
                result.Cancelled = true;
                return result;
            }
            int number = i < static_cast<int>(rows.RowNumbers.size()) ? rows.RowNumbers[i] : i + 1;
            importRow(rows.Rows[i], map, number, result);
        }
        if (OnProgress)
            OnProgress(total, total);
        table_.Commit();
    } catch (...) {
        if (table_.State() == TDataSetState::dsEdit || table_.State() == TDataSetState::dsInsert)
            table_.Cancel();
        table_.Rollback();
        throw;
    }
    return result;
}
