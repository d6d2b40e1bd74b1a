#pragma once
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zv::te {

class TStringList;

/// One parameter: a name and its value.
struct TStringsRec {
    std::string Name;
    std::string Value;
};
using TArrayOfStringsRec = std::vector<TStringsRec>;

/// The ordered name=value list of a tag's parameters, of the template's declared parameters and
/// of a translation table's pairs. Names compare exactly. Lists filled by the tag parser may
/// repeat a name; Add never stores a name twice. Look-ups find the first record.
class TStringParameters {
public:
    TStringParameters() = default;
    TStringParameters(const TStringParameters& other) : records_(other.records_) {}
    TStringParameters& operator=(const TStringParameters& other) {
        Assign(other);
        return *this;
    }
    TStringParameters(TStringParameters&&) noexcept = default;
    TStringParameters& operator=(TStringParameters&&) noexcept = default;

    /// Appends the value to the first record with this name and returns its index, or appends a
    /// new record and returns its index.
    int Add(std::string_view name, std::string_view value);
    /// Removes all records; their storage is kept for the records the tag parser fills next.
    void Clear() { Truncate(0); }
    int IndexOf(std::string_view name) const {
        const std::size_t size = name.size();
        for (std::size_t i = 0; i < records_.size(); ++i) {
            const std::string& n = records_[i].Name;
            if (n.size() == size && std::memcmp(n.data(), name.data(), size) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    int Count() const { return static_cast<int>(records_.size()); }
    /// Value of the first record with this name; throws EngineError "Can not find ValueName
    /// "%s"" when there is none.
    const std::string& Values(std::string_view name) const;
    /// Name and value at an index, 0 to Count() - 1 (checked).
    const std::string& Names(int index) const { return At(index).Name; }
    const std::string& ValueAt(int index) const { return At(index).Value; }

    void Assign(const TStringParameters& source);
    void AssignTo(TStringParameters& destination) const { destination.Assign(*this); }
    /// Replaces the destination's lines by one "name=value" line per record.
    void AssignTo(TStringList& destination) const;

    /// Used by the tag parser: appends a record without looking for the name.
    void Append(std::string name, std::string value);
    /// Used by the tag parser, which fills records 0, 1, ... in place and then cuts the list
    /// to the number filled: the record at `index` (at most Count()), appended when it does
    /// not exist yet, reusing the storage of a removed record. Its strings hold old text until
    /// the caller assigns them.
    TStringsRec& Slot(int index) {
        const auto i = static_cast<std::size_t>(index);
        return i < records_.size() ? records_[i] : AppendSlot();
    }
    /// Removes the records from `count` on, keeping their storage for later records.
    void Truncate(int count) {
        const auto n = static_cast<std::size_t>(count < 0 ? 0 : count);
        if (records_.size() > n)
            TruncateSlow(n);
    }
    /// Used by the declarations pass: extends the value of the record at `index` (checked).
    void AppendValue(int index, std::string_view text) {
        records_.at(static_cast<std::size_t>(index)).Value += text;
    }
    const TArrayOfStringsRec& Records() const { return records_; }

private:
    const TStringsRec& At(int index) const { return records_.at(static_cast<std::size_t>(index)); }
    TStringsRec& AppendSlot();
    void TruncateSlow(std::size_t count);

    TArrayOfStringsRec records_;
    TArrayOfStringsRec spare_; // cleared records whose strings keep their storage
};

} // namespace zv::te
