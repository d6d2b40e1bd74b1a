// Loops and page breaks: the loop stack, its counters, and the resuming of saved loops on the
// page after a page break.
#include "template_engine/messages.h"
#include "template_engine/ml_gen.h"

namespace zv::te {

void TBaseElMLGen::ClearLoops() {
    Loops.Clear();
    ConditionNames.Clear();
}

int TBaseElMLGen::LoopCounter(int index) const {
    if (index < 0 || index >= Loops.Depth())
        throw EngineError(msg::IndexOutOfRange);
    return Loops.LoopCounters[static_cast<std::size_t>(index)];
}

int TBaseElMLGen::LoopPageCounter(int index) const {
    if (index < 0 || index >= Loops.Depth())
        throw EngineError(msg::IndexOutOfRange);
    return Loops.LoopPageCounters[static_cast<std::size_t>(index)];
}

void TBaseElMLGen::NewPage() {
    if (NewPageRequested || Resuming)
        throw EngineError(msg::RepeatedNewPage);
    NewPageRequested = true;
    Saved.Save(Loops);
}

void TBaseElMLGen::ProcessRepeatTag(const TagWord& tag) {
    ParseForm(tag, "repeat", false, msg::RepeatDeclaration);
    const std::string& tagName = RequiredName(msg::RepeatName);
    if (Loops.Find(tagName) >= 0)
        Fail(msg::DuplicateLoopName(tagName));
    const int index = Loops.Depth();
    Loops.Push(tagName, 0, Position);
    if (Resuming)
        Loops.LoopCounters[static_cast<std::size_t>(index)] = ResumedCounter(index);
    const std::string& name = Loops.LoopNames[index];
    bool loopDone = false;
    DoLoopIteration(index, name, Params(), loopDone);
    if (loopDone)
        SkippedLoopName.assign(name);
}

// The starting count of the loop just pushed at `index` while the loops saved at a page break
// are restored; clears Resuming once the saved stack is entered again in full.
int TBaseElMLGen::ResumedCounter(int index) {
    const std::string& name = Loops.LoopNames[index];
    if (Saved.Depth() > 0 && Saved.SavedLoopNames[0] == Loops.LoopNames[0]) {
        if (index >= Saved.Depth() || Saved.SavedLoopNames[index] != name)
            Fail(msg::NoReturnPoint);
        if (Loops.Depth() == Saved.Depth())
            Resuming = false;
        return Saved.SavedLoopCounters[static_cast<std::size_t>(index)];
    }
    if (Saved.HoldsName(name))
        Fail(msg::NoReturnPointDuplicate);
    return 0;
}

void TBaseElMLGen::ProcessRepeatEndTag(const TagWord& tag) {
    ParseForm(tag, "/repeat", false, msg::RepeatEndDeclaration);
    const std::string* loopName = NameParam();
    const int index = loopName ? Loops.Find(*loopName) : Loops.Depth() - 1;
    if (index < 0)
        Fail(msg::RepeatEndUnmatched);
    const auto i = static_cast<std::size_t>(index);
    ++Loops.LoopCounters[i];
    ++Loops.LoopPageCounters[i];
    bool loopDone = true;
    DoLoopIteration(index, Loops.LoopNames[index], Params(), loopDone);
    if (!loopDone && NewPageRequested && OpenAtPageBreak(index))
        loopDone = true;
    if (loopDone) {
        Loops.Cut(index);
        return;
    }
    Loops.Cut(index + 1);
    Position = Loops.LoopStarts[i];
}

// Whether the loop at `index` was open when the page break was requested: its name is saved
// at some depth whose start is unchanged.
bool TBaseElMLGen::OpenAtPageBreak(int index) const {
    const std::string& name = Loops.LoopNames[index];
    const int depth = std::min(Saved.Depth(), Loops.Depth());
    for (int s = 0; s < depth; ++s) {
        const auto k = static_cast<std::size_t>(s);
        if (Saved.SavedLoopNames[s] == name && Loops.LoopStarts[k] == Saved.SavedLoopStarts[k])
            return true;
    }
    return false;
}

void TBaseElMLGen::ProcessSkippedRepeatEndTag(const TagWord& tag) {
    ParseForm(tag, "/repeat", false, msg::RepeatEndDeclaration);
    const std::string* loopName = NameParam();
    if (!loopName || *loopName != SkippedLoopName)
        return;
    const int index = Loops.Find(SkippedLoopName);
    if (index < 0)
        Fail(msg::CloseNotOpenedLoop);
    SkippedLoopName.clear();
    Loops.Cut(index);
}

} // namespace zv::te
