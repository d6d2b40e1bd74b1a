#pragma once

#include <cstdint>
#include <string>
#include <variant>

// Raw bytes of a picture or other binary field.
struct TBlob {
    std::string bytes;
    bool operator==(const TBlob&) const = default;
};

// One stored value: empty (SQL NULL), integer, float, text or bytes.
using TValue = std::variant<std::monostate, std::int64_t, double, std::string, TBlob>;

inline bool IsEmptyValue(const TValue& v) {
    return std::holds_alternative<std::monostate>(v);
}
