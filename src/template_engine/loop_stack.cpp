#include "template_engine/loop_stack.h"

#include <algorithm>

namespace zv::te {

void LoopStack::Push(std::string name, int counter, Pos start) {
    LoopNames.push_back(std::move(name));
    LoopCounters.push_back(counter);
    LoopPageCounters.push_back(0);
    LoopStarts.push_back(start);
}

void LoopStack::Cut(int length) {
    const auto n = static_cast<std::size_t>(std::max(0, length));
    if (n >= LoopNames.size())
        return;
    LoopNames.resize(n);
    LoopCounters.resize(n);
    LoopPageCounters.resize(n);
    LoopStarts.resize(n);
}

int LoopStack::Find(std::string_view name) const {
    for (std::size_t i = 0; i < LoopNames.size(); ++i)
        if (LoopNames[i] == name)
            return static_cast<int>(i);
    return -1;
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
