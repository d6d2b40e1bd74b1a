#include "template_engine/loop_stack.h"

#include <algorithm>

namespace zv::te {

void LoopStack::Push(std::string name, int counter, Pos start) {
    indexOf_.emplace(name, Depth());
    LoopNames.push_back(std::move(name));
    LoopCounters.push_back(counter);
    LoopPageCounters.push_back(0);
    LoopStarts.push_back(start);
}

void LoopStack::Cut(int length) {
    const auto n = static_cast<std::size_t>(std::max(0, length));
    if (n >= LoopNames.size())
        return;
    for (std::size_t i = n; i < LoopNames.size(); ++i)
        indexOf_.erase(LoopNames[i]);
    LoopNames.resize(n);
    LoopCounters.resize(n);
    LoopPageCounters.resize(n);
    LoopStarts.resize(n);
}

int LoopStack::Find(std::string_view name) const {
    const auto it = indexOf_.find(std::string(name));
    return it == indexOf_.end() ? -1 : it->second;
}

void SavedLoops::Save(const LoopStack& loops) {
    SavedLoopNames = loops.LoopNames;
    SavedLoopCounters = loops.LoopCounters;
    SavedLoopStarts = loops.LoopStarts;
}

void SavedLoops::Clear() {
    SavedLoopNames.clear();
    SavedLoopCounters.clear();
    SavedLoopStarts.clear();
}

bool SavedLoops::HoldsName(std::string_view name) const {
    return std::find(SavedLoopNames.begin(), SavedLoopNames.end(), name) != SavedLoopNames.end();
}

} // namespace zv::te
