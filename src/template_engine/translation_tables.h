#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "template_engine/string_parameters.h"

namespace zv::te {

/// One named translation table: pairs of search string (Name) and replacement (Value) in
/// declaration order.
class TTranslationTable {
public:
    std::string Name;
    TStringParameters Params;

    void Assign(const TTranslationTable& source);
    /// The text with the pairs applied left to right: at each position the first pair in table
    /// order whose search string matches is replaced; replacements are not scanned again.
    /// Pairs with an empty search string never match.
    std::string Translate(std::string_view text) const;
    /// The same into `out` (whose storage is reused); `text` must not lie inside `out`.
    void TranslateTo(std::string_view text, std::string& out) const;
};

/// The named translation tables a template declares, with an optional default table.
class TTranslationTables {
public:
    /// Adds an empty table; throws EngineError "Duplicate translation table name." when the
    /// name exists.
    TTranslationTable& Add(std::string_view name);
    void Assign(const TTranslationTables& source);
    /// Sets DefaultIndex to -1 and removes all tables.
    void Clear();
    int IndexOf(std::string_view name) const;
    int Count() const { return static_cast<int>(tables_.size()); }
    TTranslationTable& Items(int index) { return tables_.at(static_cast<std::size_t>(index)); }
    const TTranslationTable& Items(int index) const {
        return tables_.at(static_cast<std::size_t>(index));
    }

    int DefaultIndex() const { return defaultIndex_; }
    /// Throws EngineError "Can not set default Translation Table. Index out of range." for an
    /// index not below Count() or below -1, keeping the old value.
    void SetDefaultIndex(int index);
    /// The default table, or null when there is none.
    const TTranslationTable* DefaultTable() const;

private:
    std::vector<TTranslationTable> tables_;
    int defaultIndex_ = -1;
};

} // namespace zv::te
