/*
 * Implements the line list. Each modifying operation changes the vector, then calls Changed, which
 * advances the version and fires OnChange, or defers it to the outermost EndUpdate while an update
 * bracket is open. SplitLines turns text into lines for SetText and SetTextFrom, Text joins them
 * back with CR LF, and IndexOf matches lines ignoring the case of ASCII letters only.
 */
#include "template_engine/string_list.h"

#include <stdexcept>

namespace zv::te {

namespace {

// Only A to Z are folded; other bytes, including non-ASCII ones, compare as they are, whatever the
// locale.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

} // namespace

// Example: "a\r\nb\rc\n" gives "a", "b", "c"; after the last LF the index equals the size and the
// loop stops, so no empty line is added; empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(i));
            break;
        }
        lines.emplace_back(text.substr(i, end - i));
        i = end + 1;
        // Only CR followed by LF is one break; LF followed by CR is two, so "a\n\rb" gives "a",
        // "", "b".
        if (text[end] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    return lines;
}

void TStringList::Put(int index, std::string line) {
    lines_.at(static_cast<std::size_t>(index)) = std::move(line);
    Changed();
}

void TStringList::Add(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
}

void TStringList::Insert(int index, std::string line) {
    // Index Count() is allowed and appends.
    if (index < 0 || index > Count())
        throw std::out_of_range("TStringList::Insert");
    lines_.insert(lines_.begin() + index, std::move(line));
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count())
        throw std::out_of_range("TStringList::Delete");
    lines_.erase(lines_.begin() + index);
    Changed();
}

// Clearing an empty list is no change and reports nothing.
void TStringList::Clear() {
    if (lines_.empty())
        return;
    lines_.clear();
    Changed();
}

// Assigning a list to itself does nothing and reports no change.
void TStringList::Assign(const TStringList& source) {
    if (&source != this)
        Assign(source.lines_);
}

void TStringList::Assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Changed();
}

// Reserves the exact length first, each line plus two bytes for CR LF.
std::string TStringList::Text() const {
    std::size_t size = 0;
    for (const auto& line : lines_)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(std::string_view text) {
    Assign(SplitLines(text));
}

void TStringList::SetTextFrom(std::string&& text) {
    std::vector<std::string> lines = SplitLines(text);
    std::string().swap(text);
    Assign(std::move(lines));
}

int TStringList::IndexOf(std::string_view s) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (SameTextAscii(lines_[i], s))
            return static_cast<int>(i);
    return -1;
}

// Calls without a matching BeginUpdate are ignored; only the call that brings the count back to
// zero reports, and only if something changed inside the bracket.
void TStringList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Changed();
    }
}

void TStringList::Changed() {
    ++version_;
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    // With no handler set, the change is only counted in the version.
    if (OnChange)
        OnChange();
}

} // namespace zv::te
