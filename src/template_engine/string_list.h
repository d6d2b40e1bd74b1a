#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::te {

/// An ordered list of text lines that reports every change through OnChange (after each
/// modifying operation, or once at the end of a BeginUpdate/EndUpdate bracket). It holds the
/// engine's template, its custom tag words and the collected code lines.
class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : lines_(lines) {}
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    std::function<void()> OnChange;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const {
        return lines_.at(static_cast<std::size_t>(index));
    }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Put(int index, std::string line);
    void Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear();
    /// Replaces the lines with those of `source` (one change).
    void Assign(const TStringList& source);
    void Assign(std::vector<std::string> lines);

    /// Every line followed by CR LF.
    std::string Text() const;
    /// Splits `text` at CR LF, CR and LF into lines (one change); a final line break adds no
    /// empty line. Every other byte is kept as it is.
    void SetText(std::string_view text);
    /// As above; the text's memory is given back before the change is reported, so that a large
    /// template is not held three times while the declarations pass runs.
    void SetTextFrom(std::string&& text);

    /// Counts the modifications: differs whenever the lines may differ (also inside an update
    /// bracket, before OnChange is reported).
    std::uint64_t Version() const { return version_; }

    /// Index of the first line equal to `s` without regard to the case of ASCII letters; -1.
    int IndexOf(std::string_view s) const;

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

private:
    void Changed();

    std::vector<std::string> lines_;
    int updateCount_ = 0;
    std::uint64_t version_ = 0;
    bool changedInUpdate_ = false;
};

/// Splits a text into lines as TStringList::SetText does.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace zv::te
