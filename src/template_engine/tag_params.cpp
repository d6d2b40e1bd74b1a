#include "template_engine/tag_params.h"

#include <string>
#include <string_view>

#include "template_engine/engine_error.h"
#include "template_engine/messages.h"
#include "template_engine/string_parameters.h"

namespace zv::te {

namespace {

// Characters that end a run of ordinary characters in a name, an unquoted value and a quoted
// value. Everything else is taken as it is.
struct StopSets {
    bool Name[256] = {};
    bool Unquoted[256] = {};
    bool Quoted[256] = {};

    constexpr StopSets() {
        for (unsigned char c : {' ', '\t', '=', '>', '/', '"', '<', CR, LF})
            Name[c] = true;
        for (unsigned char c : {' ', '\t', CR, LF, '>', '/', '"'})
            Unquoted[c] = true;
        for (unsigned char c : {'"', CR, LF})
            Quoted[c] = true;
    }
};
constexpr StopSets Stops;

// One parse of a tag's parameters; `pos` is the caller's position, kept current so that an
// error reports the place where it was found. Names and unquoted values are slices of the
// text; each parameter is stored into a record whose storage the list reuses.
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
    // Moves pos_ over ordinary characters, up to the first one of `stops` or the end.
    void SkipTo(const bool (&stops)[256]) {
        while (pos_ <= len_ && !stops[static_cast<unsigned char>(Cur())])
            ++pos_;
    }
    std::string_view Span(Pos from, Pos to) const {
        return text_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
    }
    [[noreturn]] void Fail() const {
        throw MakeMlGenException(generator_, text_, pos_, msg::CanNotAnalyzeTag);
    }
    void TagEnd();
    std::string_view ReadName();
    void ReadQuoted(std::string& value);
    std::string_view ReadUnquoted();
    void AddParam(std::string_view name, std::string_view raw) {
        TStringsRec& record = params_.NewRecord();
        record.Name.assign(name);
        DecodeEscapesTo(raw, record.Value);
    }

    std::string_view text_;
    Pos len_;
    Pos& pos_;
    TStringParameters& params_;
    const TBaseElMLGen* generator_;
    bool ended_ = false;
    bool closed_ = false;
};

// At ">" or "/": consumes the end of the tag. A "/" not followed by ">" is an error.
void ParamParser::TagEnd() {
    if (Cur() == '>') {
        ++pos_;
        ended_ = true;
        return;
    }
    if (!NextIs('>'))
        Fail();
    pos_ += 2;
    ended_ = closed_ = true;
}

// A name ends at a blank, tab or "=" (not consumed) or at the end of the tag (consumed).
std::string_view ParamParser::ReadName() {
    const Pos start = pos_;
    SkipTo(Stops.Name);
    if (AtEnd())
        return Span(start, pos_);
    const Pos end = pos_;
    switch (Cur()) {
    case '>':
    case '/':
        TagEnd();
        break;
    case '"':
    case '<':
    case CR:
    case LF:
        Fail();
    default:
        break;
    }
    return Span(start, end);
}

// Up to the closing double quote (consumed); each line break becomes one blank. The end of the
// text ends the value, leaving the position two past the end.
void ParamParser::ReadQuoted(std::string& value) {
    value.clear();
    while (true) {
        const Pos start = pos_;
        SkipTo(Stops.Quoted);
        value.append(Span(start, pos_));
        if (AtEnd())
            break;
        if (Cur() == '"') {
            ++pos_;
            return;
        }
        value += ' ';
        pos_ = SkipLineBreak(text_, pos_);
        if (pos_ < 0)
            break;
    }
    pos_ = len_ + 2;
}

// Up to a blank, tab or line break (consumed) or the end of the tag (consumed); the end of the
// text ends the value, leaving the position two past the end.
std::string_view ParamParser::ReadUnquoted() {
    const Pos start = pos_;
    SkipTo(Stops.Unquoted);
    if (AtEnd()) {
        const std::string_view value = Span(start, pos_);
        pos_ = len_ + 2;
        return value;
    }
    const std::string_view value = Span(start, pos_);
    switch (Cur()) {
    case '>':
    case '/':
        TagEnd();
        break;
    case '"':
        Fail();
    default:
        ++pos_;
        break;
    }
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
        const std::string_view name = ReadName();
        if (ended_) {
            if (!name.empty())
                AddParam(name, {});
            return closed_;
        }
        if (AtEnd() || name.empty())
            Fail();
        if (Cur() != '=') {
            AddParam(name, {});
            continue;
        }
        ++pos_;
        if (AtEnd())
            Fail();
        if (Cur() == '"') {
            ++pos_;
            TStringsRec& record = params_.NewRecord();
            record.Name.assign(name);
            ReadQuoted(record.Value);
            DecodeEscapesInPlace(record.Value);
        } else {
            AddParam(name, ReadUnquoted());
        }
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
