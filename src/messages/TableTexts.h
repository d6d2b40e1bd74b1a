#pragma once

#include <span>

// The texts of the message table as compiled in: only the ids that carry a text are listed;
// every other id of a list has an empty entry.
namespace zv::messages {

inline constexpr int LabelIdCount = 287;
inline constexpr int MessageIdCount = 29;

struct LabelText {
    int Id;
    const char* Caption;
    const char* Hint;
};

struct MessageText {
    int Id;
    const char* Text; // line breaks are CR LF
};

std::span<const LabelText> LabelTexts();
std::span<const MessageText> MessageTexts();

} // namespace zv::messages
