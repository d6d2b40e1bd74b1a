#include "template_engine/translation_tables.h"

#include "template_engine/engine_error.h"
#include "template_engine/messages.h"

namespace zv::te {

void TTranslationTable::Assign(const TTranslationTable& source) {
    Name = source.Name;
    Params.Assign(source.Params);
}

std::string TTranslationTable::Translate(std::string_view text) const {
    std::string result;
    TranslateTo(text, result);
    return result;
}

void TTranslationTable::TranslateTo(std::string_view text, std::string& out) const {
    out.clear();
    const auto& pairs = Params.Records();
    // Characters that begin no search string are copied in runs without trying the pairs.
    bool starts[256] = {};
    for (const auto& pair : pairs)
        if (!pair.Name.empty())
            starts[static_cast<unsigned char>(pair.Name[0])] = true;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && !starts[static_cast<unsigned char>(text[run])])
            ++run;
        out.append(text.substr(i, run - i));
        i = run;
        if (i == text.size())
            break;
        const std::string_view rest = text.substr(i);
        const TStringsRec* match = nullptr;
        for (const auto& pair : pairs) {
            if (!pair.Name.empty() && rest.starts_with(pair.Name)) {
                match = &pair;
                break;
            }
        }
        if (match) {
            out += match->Value;
            i += match->Name.size();
        } else {
            out += text[i++];
        }
    }
}

TTranslationTable& TTranslationTables::Add(std::string_view name) {
    if (IndexOf(name) >= 0)
        throw EngineError(msg::DuplicateTableName);
    tables_.emplace_back();
    tables_.back().Name = std::string(name);
    return tables_.back();
}

void TTranslationTables::Assign(const TTranslationTables& source) {
    if (&source == this)
        return;
    tables_ = source.tables_;
    defaultIndex_ = source.defaultIndex_;
}

void TTranslationTables::Clear() {
    defaultIndex_ = -1;
    tables_.clear();
}

int TTranslationTables::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

void TTranslationTables::SetDefaultIndex(int index) {
    if (index == defaultIndex_)
        return;
    if (index >= Count() || index < -1)
        throw EngineError(msg::DefaultTableOutOfRange);
    defaultIndex_ = index;
}

const TTranslationTable* TTranslationTables::DefaultTable() const {
    return defaultIndex_ >= 0 && defaultIndex_ < Count() ? &Items(defaultIndex_) : nullptr;
}

} // namespace zv::te
