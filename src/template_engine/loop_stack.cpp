#include "template_engine/loop_stack.h"

#include <algorithm>

namespace zv::te {

void LoopStack::Push(std::string_view name, int counter, Pos start) {
    if (spare_.empty()) {
        indexOf_.emplace(std::string(name), Depth());
    } else {
        IndexMap::node_type node = std::move(spare_.back());
        spare_.pop_back();
        node.key().assign(name);
        node.mapped() = Depth();
        indexOf_.insert(std::move(node));
    }
    LoopNames.Push(name);
    LoopCounters.push_back(counter);
    LoopPageCounters.push_back(0);
    LoopStarts.push_back(start);
}

void LoopStack::Cut(int length) {
    const int n = std::max(0, length);
    if (n >= Depth())
        return;
    for (int i = n; i < Depth(); ++i)
        spare_.push_back(indexOf_.extract(LoopNames[i]));
    LoopNames.Cut(n);
    const auto size = static_cast<std::size_t>(n);
    LoopCounters.resize(size);
    LoopPageCounters.resize(size);
    LoopStarts.resize(size);
}

int LoopStack::Find(std::string_view name) const {
    const auto it = indexOf_.find(name);
    return it == indexOf_.end() ? -1 : it->second;
}

void SavedLoops::Save(const LoopStack& loops) {
    SavedLoopNames.Assign(loops.LoopNames);
    SavedLoopCounters = loops.LoopCounters;
    SavedLoopStarts = loops.LoopStarts;
}

void SavedLoops::Clear() {
    SavedLoopNames.Clear();
    SavedLoopCounters.clear();
    SavedLoopStarts.clear();
}

} // namespace zv::te
