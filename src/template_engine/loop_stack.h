#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "template_engine/text_routines.h"

namespace zv::te {

/// The open loops of a page, outermost first: four arrays of equal length.
class LoopStack {
public:
    std::vector<std::string> LoopNames;
    std::vector<int> LoopCounters;     ///< iterations completed, kept across page breaks
    std::vector<int> LoopPageCounters; ///< iterations completed on the current page
    std::vector<Pos> LoopStarts;       ///< position right after each loop's "repeat" tag

    int Depth() const { return static_cast<int>(LoopNames.size()); }
    void Push(std::string name, int counter, Pos start);
    /// Removes the loops from stack index `length` on.
    void Cut(int length);
    void Clear() { Cut(0); }
    /// Lowest stack index whose name equals `name` exactly; -1 when none.
    int Find(std::string_view name) const;

private:
    std::unordered_map<std::string, int> indexOf_; // names are unique on the stack
};

/// The loop state saved by a page-break request.
struct SavedLoops {
    std::vector<std::string> SavedLoopNames;
    std::vector<int> SavedLoopCounters;
    std::vector<Pos> SavedLoopStarts;

    void Save(const LoopStack& loops);
    void Clear();
    int Depth() const { return static_cast<int>(SavedLoopNames.size()); }
    bool HoldsName(std::string_view name) const;
};

} // namespace zv::te
