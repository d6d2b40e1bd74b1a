#include "template_engine/tag_params.h"

#include <string>

#include "template_engine/engine_error.h"
#include "template_engine/messages.h"
#include "template_engine/string_parameters.h"

namespace zv::te {

namespace {

// One parse of a tag's parameters; `pos` is the caller's position, kept current so that an
// error reports the place where it was found.
class ParamParser {
public:
    ParamParser(std::string_view text, Pos& pos, TStringParameters& params,
                const TBaseElMLGen* generator)
        : text_(text), len_(static_cast<Pos>(text.size())), pos_(pos), params_(params),
          generator_(generator) {}

    bool Run();

private:
    bool AtEnd() const { return pos_ > len_; }
    char Cur() const { return text_[static_cast<std::size_t>(pos_ - 1)]; }
    bool NextIs(char c) const {
        return pos_ + 1 <= len_ && text_[static_cast<std::size_t>(pos_)] == c;
    }
    [[noreturn]] void Fail() const {
        throw MakeMlGenException(generator_, text_, pos_, msg::CanNotAnalyzeTag);
    }
    bool TryTagEnd();
    std::string ReadName();
    std::string ReadQuoted();
    std::string ReadUnquoted();
    void AddParam(std::string name, std::string_view raw) {
        params_.Append(std::move(name), DecodeEscapes(raw));
    }

    std::string_view text_;
    Pos len_;
    Pos& pos_;
    TStringParameters& params_;
    const TBaseElMLGen* generator_;
    bool ended_ = false;
    bool closed_ = false;
};

// At ">" or "/>": consumes the end of the tag. A "/" not followed by ">" is an error.
bool ParamParser::TryTagEnd() {
    if (Cur() == '>') {
        ++pos_;
        ended_ = true;
        return true;
    }
    if (Cur() != '/')
        return false;
    if (!NextIs('>'))
        Fail();
    pos_ += 2;
    ended_ = closed_ = true;
    return true;
}

std::string ParamParser::ReadName() {
    std::string name;
    while (!AtEnd()) {
        const char c = Cur();
        if (c == ' ' || c == '\t' || c == '=' || TryTagEnd())
            break;
        if (c == '"' || c == '<' || IsLineBreakChar(c))
            Fail();
        name += c;
        ++pos_;
    }
    return name;
}

std::string ParamParser::ReadQuoted() {
    std::string value;
    while (!AtEnd()) {
        const char c = Cur();
        if (c == '"') {
            ++pos_;
            return value;
        }
        if (IsLineBreakChar(c)) {
            value += ' ';
            pos_ = SkipLineBreak(text_, pos_);
            if (pos_ < 0)
                break;
            continue;
        }
        value += c;
        ++pos_;
    }
    pos_ = len_ + 2;
    return value;
}

std::string ParamParser::ReadUnquoted() {
    std::string value;
    while (!AtEnd()) {
        const char c = Cur();
        if (c == ' ' || c == '\t' || IsLineBreakChar(c)) {
            ++pos_;
            return value;
        }
        if (TryTagEnd())
            return value;
        if (c == '"')
            Fail();
        value += c;
        ++pos_;
    }
    pos_ = len_ + 2;
    return value;
}

bool ParamParser::Run() {
    params_.Clear();
    if (AtEnd())
        Fail();
    while (true) {
        while (!AtEnd() && Cur() == ' ')
            ++pos_;
        if (AtEnd())
            Fail();
        std::string name = ReadName();
        if (ended_) {
            if (!name.empty())
                AddParam(std::move(name), "");
            return closed_;
        }
        if (AtEnd() || name.empty())
            Fail();
        if (Cur() != '=') {
            AddParam(std::move(name), "");
            continue;
        }
        ++pos_;
        if (AtEnd())
            Fail();
        const bool quoted = Cur() == '"';
        if (quoted)
            ++pos_;
        const std::string value = quoted ? ReadQuoted() : ReadUnquoted();
        AddParam(std::move(name), value);
        if (ended_)
            return closed_;
    }
}

} // namespace

bool ParseTagParams(std::string_view text, Pos& position, TStringParameters& params,
                    const TBaseElMLGen* generator) {
    return ParamParser(text, position, params, generator).Run();
}

} // namespace zv::te
