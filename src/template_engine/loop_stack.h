#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "template_engine/name_stack.h"
#include "template_engine/text_routines.h"

namespace zv::te {

/// The open loops of a page, outermost first: four arrays of equal length. Entering and
/// leaving loops reuses the storage of loops left before, so it allocates nothing once the
/// stack has been as deep.
class LoopStack {
public:
    NameStack LoopNames;
    std::vector<int> LoopCounters;     ///< iterations completed, kept across page breaks
    std::vector<int> LoopPageCounters; ///< iterations completed on the current page
    std::vector<Pos> LoopStarts;       ///< position right after each loop's "repeat" tag

    int Depth() const { return LoopNames.Size(); }
    void Push(std::string_view name, int counter, Pos start);
    /// Removes the loops from stack index `length` on.
    void Cut(int length);
    void Clear() { Cut(0); }
    /// Lowest stack index whose name equals `name` exactly; -1 when none.
    int Find(std::string_view name) const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using IndexMap = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

    IndexMap indexOf_;                        // names are unique on the stack
    std::vector<IndexMap::node_type> spare_; // entries of removed loops, for reuse
};

/// The loop state saved by a page-break request.
struct SavedLoops {
    NameStack SavedLoopNames;
    std::vector<int> SavedLoopCounters;
    std::vector<Pos> SavedLoopStarts;

    void Save(const LoopStack& loops);
    void Clear();
    int Depth() const { return SavedLoopNames.Size(); }
    bool HoldsName(std::string_view name) const { return SavedLoopNames.Holds(name); }
};

} // namespace zv::te
