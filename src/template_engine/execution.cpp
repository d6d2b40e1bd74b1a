// Execution: runs the template page by page, writes text and asks the host at every tag.
#include <stdexcept>

#include "template_engine/messages.h"
#include "template_engine/ml_gen.h"

namespace zv::te {

void TBaseElMLGen::Execute() {
    if (FExecuting)
        throw std::logic_error("TElMLGen::Execute called while the engine is busy");
    FExecuting = true;
    try {
        Position = 0;
        Saved.Clear();
        Resuming = false;
        Modes = RunModes{};
        FPageNumber = 0;
        SkippedLoopName.clear();
        DoBeforeExecute();
        WorkText = FTemplate.Text();
        RunPrefix = FTagPrefix;
        Cache.Clear();
        RunPages();
    } catch (...) {
        EndRun();
        throw;
    }
    EndRun();
}

void TBaseElMLGen::EndRun() {
    ClearLoops();
    Cache.Clear();
    CurrentParams = &TagParams;
    Saved.Clear();
    Resuming = false;
    NewPageRequested = false;
    FExecuting = false;
    WorkText.clear();
    DoAfterExecute();
}

void TBaseElMLGen::RunPages() {
    do {
        DoProcessMessages();
        StartPage();
        try {
            ScanPage();
            CheckPageEnd();
        } catch (...) {
            DoPageEnd(FPageNumber);
            throw;
        }
        DoPageEnd(FPageNumber);
    } while (NewPageRequested);
}

void TBaseElMLGen::StartPage() {
    NewPageRequested = false;
    Resuming = !Saved.SavedLoopCounters.empty();
    ++FPageNumber;
    ClearLoops();
    DoPageBegin(FPageNumber);
}

// The word at the "<" at `start`. Inside a loop body each "<" is read once per run.
const TagWord& TBaseElMLGen::ReadTag(Pos start) {
    if (Loops.Depth() == 0) {
        ReadWord = Reader.Read(start, true);
        return ReadWord;
    }
    if (const TagCache::Entry* cached = Cache.Find(start))
        return cached->Word;
    TagCache::Entry& entry = Cache.Add(start);
    entry.Word = Reader.Read(start, true);
    const std::string_view word = entry.Word.Word;
    const bool inText = word.data() >= WorkText.data() && word.data() <= WorkText.data() + WorkText.size();
    if (!inText) {
        entry.OwnWord.assign(word);
        entry.Word.Word = entry.OwnWord;
    }
    return entry.Word;
}

bool TBaseElMLGen::NormalMode() const {
    return !Modes.Comment && !Modes.Code && !Modes.Params && SkippedLoopName.empty() &&
           !Modes.FalseCondition;
}

// 1-based inclusive slice of WorkText; empty when last < first.
std::string_view TBaseElMLGen::Slice(Pos first, Pos last) const {
    if (first < 1)
        first = 1;
    if (last > static_cast<Pos>(WorkText.size()))
        last = static_cast<Pos>(WorkText.size());
    if (last < first)
        return {};
    return std::string_view(WorkText).substr(static_cast<std::size_t>(first - 1),
                                             static_cast<std::size_t>(last - first + 1));
}

void TBaseElMLGen::ScanPage() {
    Reader.Reset(WorkText, RunPrefix);
    const Pos len = static_cast<Pos>(WorkText.size());
    Position = 1;
    Pos pendingStart = 1;
    while (Position <= len) {
        DoProcessMessages();
        const Pos start = Reader.FindNext(Position);
        if (start == 0) {
            // Text after the last tag: written in normal mode, dropped in every other mode.
            if (NormalMode() && pendingStart <= len)
                DoWriteString(Slice(pendingStart, len));
            Position = len + 1;
            break;
        }
        Position = start;
        const TagWord& tag = ReadTag(start);
        if (!tag.PrefixMatched) {
            Position = start + 1;
            continue;
        }
        if (NormalMode())
            HandleNormalWord(tag, pendingStart);
        else
            HandleModeWord(tag);
        pendingStart = Position;
    }
}

void TBaseElMLGen::HandleNormalWord(const TagWord& tag, Pos pendingStart) {
    const std::string* macroText = nullptr;
    if (!RunBuiltIn(tag, macroText) && !RunCustom(tag)) {
        Position = tag.Start + 1;
        DoWriteString(Slice(pendingStart, tag.Start));
        return;
    }
    if (macroText && !macroText->empty()) {
        // The text before the macro and its value reach the host as one piece.
        const std::string_view before = Slice(pendingStart, tag.Start - 1);
        if (before.empty()) {
            DoWriteString(*macroText);
            return;
        }
        PendingText.assign(before);
        PendingText += *macroText;
        DoWriteString(PendingText);
        return;
    }
    Pos pendingEnd = tag.Start - 1;
    if (TrimIndent(tag.Start, pendingStart, pendingEnd))
        SkipLineRestHere();
    if (pendingEnd >= pendingStart)
        DoWriteString(Slice(pendingStart, pendingEnd));
}

// Whether the tag at `tagStart` starts its line (only blanks and tabs before it); if so,
// `pendingEnd` is moved back so that those blanks and tabs are not written.
bool TBaseElMLGen::TrimIndent(Pos tagStart, Pos pendingStart, Pos& pendingEnd) const {
    Pos j = tagStart - 1;
    while (j >= 1 && IsBlankOrTab(WorkText[static_cast<std::size_t>(j - 1)]))
        --j;
    if (j > 0 && !IsLineBreakChar(WorkText[static_cast<std::size_t>(j - 1)]))
        return false;
    pendingEnd = std::max(j, pendingStart - 1);
    return true;
}

bool TBaseElMLGen::RunBuiltIn(const TagWord& tag, const std::string*& macroText) {
    switch (tag.Kind) {
    case TagKind::Comment:
        Modes.Comment = ProcessCommentTag(tag);
        return true;
    case TagKind::Macro:
        macroText = &ProcessMacroTag(tag);
        return true;
    case TagKind::Repeat:
        ProcessRepeatTag(tag);
        return true;
    case TagKind::RepeatEnd:
        ProcessRepeatEndTag(tag);
        return true;
    case TagKind::If:
        ProcessIfTag(tag);
        return true;
    case TagKind::Else:
        ProcessElseTag(tag);
        return true;
    case TagKind::IfEnd:
        ProcessIfEndTag(tag);
        return true;
    case TagKind::Params:
        Modes.Params = ProcessParamsTag(tag);
        return true;
    case TagKind::Code:
        Modes.Code = ProcessCodeTag(tag);
        return true;
    default:
        return false;
    }
}

bool TBaseElMLGen::RunCustom(const TagWord& tag) {
    bool isTag = false;
    DoIsTag(tag.Word, isTag);
    if (!isTag)
        return false;
    const bool closed = ParseTag(tag, tag.Word);
    DoTagFound(tag.Word, closed, Params());
    return true;
}

// A tag met outside normal mode: only the words of the current mode are taken; all text is
// dropped.
void TBaseElMLGen::HandleModeWord(const TagWord& tag) {
    bool taken = true;
    if (Modes.Comment) {
        taken = tag.Kind == TagKind::CommentEnd;
        if (taken && ProcessCommentEndTag(tag))
            Modes.Comment = false;
    } else if (tag.Kind == TagKind::Comment) {
        Modes.Comment = ProcessCommentTag(tag);
    } else if (Modes.Code) {
        taken = tag.Kind == TagKind::CodeEnd;
        if (taken) {
            ProcessCodeEndTag(tag);
            Modes.Code = false;
        }
    } else if (Modes.Params) {
        taken = tag.Kind == TagKind::ParamsEnd;
        if (taken) {
            ProcessParamsEndTag(tag);
            Modes.Params = false;
        }
    } else if (!SkippedLoopName.empty()) {
        taken = tag.Kind == TagKind::RepeatEnd;
        if (taken)
            ProcessSkippedRepeatEndTag(tag);
    } else if (tag.Kind == TagKind::Else) {
        ProcessElseTag(tag);
    } else if (tag.Kind == TagKind::IfEnd) {
        ProcessIfEndTag(tag);
    } else {
        taken = false;
    }
    if (taken)
        SkipLineRestHere();
    else
        Position = tag.Start + 1;
}

void TBaseElMLGen::CheckPageEnd() const {
    if (Loops.Depth() > 0)
        throw EngineError(msg::LoopsNotClosed(Loops.Depth()));
    if (!ConditionNames.Empty())
        throw EngineError(msg::ConditionsNotClosed(ConditionNames.Size()));
    if (Modes.FalseCondition || Modes.Comment || Modes.Params || Modes.Code)
        throw EngineError(msg::NotAllTagsClosed);
}

} // namespace zv::te
