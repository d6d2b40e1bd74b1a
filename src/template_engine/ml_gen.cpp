#include "template_engine/ml_gen.h"

#include "template_engine/messages.h"

namespace zv::te {

namespace {

bool IsForbiddenPrefixChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || c == '"' || c == '\'' || c == '/' || c == '<' || c == '>';
}

} // namespace

TBaseElMLGen::TBaseElMLGen() {
    FTemplate.OnChange = [this] { TemplateChanged(); };
}

TBaseElMLGen::~TBaseElMLGen() {
    FTemplate.OnChange = nullptr;
}

void TBaseElMLGen::SetTagPrefix(const std::string& prefix) {
    if (prefix == FTagPrefix)
        return;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (IsForbiddenPrefixChar(prefix[i]))
            throw EngineError(msg::InvalidPrefixChar(static_cast<long long>(i) + 1, prefix[i]));
    FTagPrefix = prefix;
}

void TBaseElMLGen::Assign(const TBaseElMLGen&) {
    throw EngineError(msg::AssignEngine);
}

void TBaseElMLGen::DoTagFound(std::string_view, bool, const TStringParameters&) {}

void TBaseElMLGen::Fail(std::string_view message) const {
    throw MakeMlGenException(this, WorkText, Position, message);
}

// Places Position right after "<", the prefix and `word`, and parses the tag's parameters
// into TagParams; returns whether the tag was self-closing. A tag in a loop body is parsed
// once per run: later visits take its parameters and end from the cache.
bool TBaseElMLGen::ParseTag(const TagWord& tag, std::string_view word) {
    TagCache::Entry* cached = CurrentEntry;
    if (!cached) {
        CurrentParams = &TagParams;
        Position = tag.Start + static_cast<Pos>(RunPrefix.size() + 1 + word.size());
        return ParseTagParams(WorkText, Position, TagParams, this);
    }
    if (!cached->Parsed) {
        Position = tag.Start + static_cast<Pos>(RunPrefix.size() + 1 + word.size());
        cached->Closed = ParseTagParams(WorkText, Position, cached->Params, this);
        cached->End = Position;
        cached->Parsed = true;
    }
    CurrentParams = &cached->Params;
    Position = cached->End;
    return cached->Closed;
}

// Parses the tag and checks its form: whether it must end in "/>" or must not.
void TBaseElMLGen::ParseForm(const TagWord& tag, std::string_view word, bool selfClosing,
                             std::string_view message) {
    if (ParseTag(tag, word) != selfClosing)
        Fail(message);
}

const std::string& TBaseElMLGen::RequiredParam(std::string_view name,
                                               std::string_view message) const {
    const int index = Params().IndexOf(name);
    if (index < 0 || Params().ValueAt(index).empty())
        Fail(message);
    return Params().ValueAt(index);
}

const std::string* TBaseElMLGen::NameParam() const {
    int index = 0;
    if (CurrentEntry) {
        if (CurrentEntry->NameIndex == -2)
            CurrentEntry->NameIndex = CurrentEntry->Params.IndexOf("name");
        index = CurrentEntry->NameIndex;
    } else {
        index = Params().IndexOf("name");
    }
    return index < 0 ? nullptr : &Params().ValueAt(index);
}

std::string TBaseElMLGen::OptionalParam(std::string_view name) const {
    const int index = Params().IndexOf(name);
    return index < 0 ? std::string() : Params().ValueAt(index);
}

} // namespace zv::te
