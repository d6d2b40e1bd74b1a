/*
 * Implements the parameter list. Add and Values find names exactly through IndexOf, while the tag
 * parser's path, Slot, then Truncate, recycles records: TruncateSlow moves removed records whose
 * strings own heap storage into spare_, and AppendSlot takes them back. Refilling a list after
 * Clear therefore reuses the earlier buffers.
 */
#include "template_engine/string_parameters.h"

#include <cstring>

#include "template_engine/engine_error.h"
#include "template_engine/messages.h"
#include "template_engine/string_list.h"

namespace zv::te {

int TStringParameters::Add(std::string_view name, std::string_view value) {
    const int index = IndexOf(name);
    if (index >= 0) {
        // A repeated name extends the value rather than replacing it: adding "b" to a record
        // holding "a" leaves "ab".
        records_[static_cast<std::size_t>(index)].Value += value;
        return index;
    }
    records_.push_back({std::string(name), std::string(value)});
    return Count() - 1;
}

const std::string& TStringParameters::Values(std::string_view name) const {
    const int index = IndexOf(name);
    if (index < 0)
        throw EngineError(msg::ValueNameNotFound(name));
    return records_[static_cast<std::size_t>(index)].Value;
}

void TStringParameters::Assign(const TStringParameters& source) {
    if (&source != this)
        records_ = source.records_;
}

void TStringParameters::AssignTo(TStringList& destination) const {
    std::vector<std::string> lines;
    lines.reserve(records_.size());
    for (const auto& record : records_)
        lines.push_back(record.Name + "=" + record.Value);
    destination.Assign(std::move(lines));
}

TStringsRec& TStringParameters::AppendSlot() {
    // A reused record is moved from the back of spare_; its strings still hold old text, which
    // Slot's callers overwrite.
    if (spare_.empty())
        return records_.emplace_back();
    records_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    return records_.back();
}

void TStringParameters::TruncateSlow(std::size_t count) {
    // A record whose strings fit within an empty string's capacity has no heap buffer to keep, so
    // it is dropped instead of kept as a spare.
    const std::size_t inPlace = std::string().capacity(); // what a string holds without heap
    while (records_.size() > count) {
        const TStringsRec& last = records_.back();
        if (last.Name.capacity() > inPlace || last.Value.capacity() > inPlace)
            spare_.push_back(std::move(records_.back())); // keep the storage for later records
        records_.pop_back();
    }
}

void TStringParameters::Append(std::string name, std::string value) {
    records_.push_back({std::move(name), std::move(value)});
}

} // namespace zv::te
