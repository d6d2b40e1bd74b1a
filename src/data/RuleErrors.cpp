#include "data/RuleErrors.h"

#include "data/AsciiText.h"
#include "data/Field.h"

#include <cctype>

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The first name of the engine's list "table.column, table.column" without its table.
std::string firstColumn(const std::string& list) {
    std::string first = list.substr(0, list.find(','));
    size_t dot = first.rfind('.');
    return dot == std::string::npos ? first : first.substr(dot + 1);
}

// The first word of the check's text that is a column of the table.
std::string columnIn(const std::string& rule,
                     const std::function<bool(const std::string&)>& isColumn) {
    for (size_t i = 0; i < rule.size();) {
        if (!isWordChar(rule[i]) || (i > 0 && isWordChar(rule[i - 1]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < rule.size() && isWordChar(rule[end]))
            ++end;
        std::string word = rule.substr(i, end - i);
        if (isColumn(word))
            return word;
        i = end;
    }
    return {};
}

// How a value shows in a message: a text of up to 60 characters, shortened beyond that.
std::string shown(const TValue* value) {
    if (!value || IsEmptyValue(*value))
        return {};
    if (const auto* i = std::get_if<std::int64_t>(value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(value))
        return FloatToStr(*d);
    if (std::holds_alternative<TBlob>(*value))
        return "(Bild)";
    const std::string& text = std::get<std::string>(*value);
    constexpr size_t kShown = 60;
    size_t cut = 0;
    size_t chars = 0;
    while (cut < text.size() && chars < kShown) {
        ++cut;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            ++cut;
        ++chars;
    }
    return cut < text.size() ? text.substr(0, cut) + "…" : text;
}

} // namespace

TRuleViolation ParseRuleViolation(const std::string& engineMessage,
                                  const std::function<bool(const std::string&)>& isColumn) {
    static const std::string unique = "UNIQUE constraint failed: ";
    static const std::string primary = "PRIMARY KEY constraint failed: ";
    static const std::string notNull = "NOT NULL constraint failed: ";
    static const std::string check = "CHECK constraint failed: ";
    using TKind = TRuleViolation::TKind;
    if (startsWith(engineMessage, unique))
        return TRuleViolation{TKind::Unique, firstColumn(engineMessage.substr(unique.size())), {}};
    if (startsWith(engineMessage, primary))
        return TRuleViolation{TKind::Unique, firstColumn(engineMessage.substr(primary.size())), {}};
    if (startsWith(engineMessage, notNull))
        return TRuleViolation{
            TKind::Required, firstColumn(engineMessage.substr(notNull.size())), {}};
    if (startsWith(engineMessage, check)) {
        std::string rule = engineMessage.substr(check.size());
        const std::string l = LowerAscii(rule);
        const bool length =
            l.find("length(") != std::string::npos || l.find("length (") != std::string::npos;
        return TRuleViolation{length ? TKind::TooLong : TKind::Check, columnIn(rule, isColumn),
                              rule};
    }
    return TRuleViolation{TKind::Refused, {}, engineMessage};
}

std::string RuleViolationText(const TRuleViolation& violation, const std::string& table,
                              const std::string& fieldName, const TValue* value) {
    const std::string where = "in der Tabelle „" + table + "“";
    const std::string field = fieldName.empty() ? std::string() : "„" + fieldName + "“";
    const std::string v = shown(value);
    using TKind = TRuleViolation::TKind;
    switch (violation.Kind) {
    case TKind::Unique:
        return "Der Wert „" + v + "“ im Feld " + field + " ist " + where +
               " schon vergeben: jeder Wert darf in diesem Feld nur einmal vorkommen. Der "
               "Datensatz wurde nicht gespeichert.";
    case TKind::Required:
        return "Das Feld " + field + " ist " + where +
               " ein Pflichtfeld und darf nicht leer sein. Der Datensatz wurde nicht "
               "gespeichert.";
    case TKind::TooLong:
        if (!field.empty())
            return "Der Wert „" + v + "“ ist für das Feld " + field + " " + where +
                   " zu lang (Regel: " + violation.Rule +
                   "). Der Datensatz wurde nicht "
                   "gespeichert.";
        break;
    case TKind::Check:
        break;
    case TKind::Refused:
        return "Die Tabelle „" + table + "“ hat den Datensatz abgelehnt: " + violation.Rule +
               ". Der Datensatz wurde nicht gespeichert.";
    }
    if (!field.empty())
        return "Der Wert „" + v + "“ im Feld " + field + " verletzt eine Regel der Tabelle „" +
               table + "“ (" + violation.Rule + "). Der Datensatz wurde nicht gespeichert.";
    return "Der Datensatz verletzt eine Regel der Tabelle „" + table + "“ (" + violation.Rule +
           "). Der Datensatz wurde nicht gespeichert.";
}
