#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zv::te {

/// A stack of names, bottom first, that keeps the storage of removed names for the names
/// pushed later: once the stack has been as deep before, a push allocates nothing.
class NameStack {
public:
    int Size() const { return static_cast<int>(size_); }
    bool Empty() const { return size_ == 0; }
    const std::string& operator[](int index) const {
        return names_[static_cast<std::size_t>(index)];
    }
    const std::string& Back() const { return names_[size_ - 1]; }

    void Push(std::string_view name) {
        if (size_ < names_.size())
            names_[size_].assign(name);
        else
            names_.emplace_back(name);
        ++size_;
    }
    void Pop() { --size_; }
    /// Removes the names from index `length` on.
    void Cut(int length) { size_ = std::min(size_, static_cast<std::size_t>(std::max(0, length))); }
    void Clear() { size_ = 0; }
    /// Makes this stack a copy of `other`.
    void Assign(const NameStack& other) {
        Clear();
        for (std::size_t i = 0; i < other.size_; ++i)
            Push(other.names_[i]);
    }
    bool Holds(std::string_view name) const {
        return std::find(names_.begin(), names_.begin() + static_cast<std::ptrdiff_t>(size_),
                         name) != names_.begin() + static_cast<std::ptrdiff_t>(size_);
    }

private:
    std::vector<std::string> names_;
    std::size_t size_ = 0;
};

} // namespace zv::te
