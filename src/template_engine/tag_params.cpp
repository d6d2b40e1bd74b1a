#include "template_engine/tag_params.h"

#include <cstring>
#include <string>
#include <string_view>

#include "template_engine/engine_error.h"
#include "template_engine/messages.h"
#include "template_engine/string_parameters.h"

namespace zv::te {

namespace {

// How a character acts in a name, an unquoted value and a quoted value: Stop ends a run of
// ordinary characters, Hash marks a possible escape (values only) and is otherwise ordinary.
enum CharClass : unsigned char { Plain = 0, Stop = 1, Hash = 2 };
struct CharClasses {
    CharClass Name[256] = {};
    CharClass Unquoted[256] = {};
    CharClass Quoted[256] = {};

    constexpr CharClasses() {
        for (unsigned char c : {' ', '\t', '=', '>', '/', '"', '<', CR, LF})
            Name[c] = Stop;
        for (unsigned char c : {' ', '\t', CR, LF, '>', '/', '"'})
            Unquoted[c] = Stop;
        for (unsigned char c : {'"', CR, LF})
            Quoted[c] = Stop;
        Unquoted[static_cast<unsigned char>('#')] = Hash;
        Quoted[static_cast<unsigned char>('#')] = Hash;
    }
};
constexpr CharClasses Classes;

// One parse of a tag's parameters. The position is kept in pos_ and handed back to the
// caller's position on every way out, so that an error reports the place where it was found.
// Names and unquoted values are slices of the text; the list's records are filled in place.
class ParamParser {
public:
    ParamParser(std::string_view text, Pos& pos, TStringParameters& params,
                const TBaseElMLGen* generator)
        : text_(text), len_(static_cast<Pos>(text.size())), pos_(pos), callerPos_(pos),
          params_(params), generator_(generator) {}

    bool Run();

private:
    bool AtEnd() const { return pos_ > len_; }
    char Cur() const { return text_[static_cast<std::size_t>(pos_ - 1)]; }
    bool NextIs(char c) const {
        return pos_ + 1 <= len_ && text_[static_cast<std::size_t>(pos_)] == c;
    }
    // Moves pos_ over ordinary characters, up to the first Stop character or the end; notes
    // in hash_ whether a "#" was passed.
    void SkipTo(const CharClass (&classes)[256]) {
        const char* const data = text_.data();
        Pos p = pos_;
        unsigned char seen = 0;
        while (p <= len_) {
            const CharClass c = classes[static_cast<unsigned char>(data[p - 1])];
            if (c == Stop)
                break;
            seen |= c;
            ++p;
        }
        pos_ = p;
        hash_ = hash_ || seen != 0;
    }
    std::string_view Span(Pos from, Pos to) const {
        return text_.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
    }
    [[noreturn]] void Fail() {
        Finish();
        throw MakeMlGenException(generator_, text_, pos_, msg::CanNotAnalyzeTag);
    }
    // The list holds exactly the parameters completed; the caller's position is ours.
    void Finish() {
        params_.Truncate(count_);
        callerPos_ = pos_;
    }
    void TagEnd();
    std::string_view ReadName();
    void ReadQuoted(std::string& value);
    std::string_view ReadUnquoted();
    TStringsRec& NextRecord(std::string_view name) {
        TStringsRec& record = params_.Slot(count_);
        // A record in reuse often holds the same name already.
        if (record.Name.size() != name.size() ||
            std::memcmp(record.Name.data(), name.data(), name.size()) != 0) {
            record.Name.clear();
            record.Name.append(name);
        }
        return record;
    }
    void AddParam(std::string_view name, std::string_view raw) {
        std::string& value = NextRecord(name).Value;
        if (hash_) {
            DecodeEscapesTo(raw, value);
        } else {
            value.clear(); // then append: cheaper than assign for short values
            value.append(raw);
        }
        ++count_;
    }

    std::string_view text_;
    Pos len_;
    Pos pos_;
    Pos& callerPos_;
    TStringParameters& params_;
    const TBaseElMLGen* generator_;
    int count_ = 0;
    bool hash_ = false; // the value being read holds a "#"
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
    SkipTo(Classes.Name);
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
        SkipTo(Classes.Quoted);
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
    SkipTo(Classes.Unquoted);
    const std::string_view value = Span(start, pos_);
    if (AtEnd()) {
        pos_ = len_ + 2;
        return value;
    }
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
            break;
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
        hash_ = false;
        if (Cur() == '"') {
            ++pos_;
            TStringsRec& record = NextRecord(name);
            ReadQuoted(record.Value);
            if (hash_)
                DecodeEscapesInPlace(record.Value);
            ++count_;
        } else {
            AddParam(name, ReadUnquoted());
        }
        if (ended_)
            break;
    }
    Finish();
    return closed_;
}

} // namespace

bool ParseTagParams(std::string_view text, Pos& position, TStringParameters& params,
                    const TBaseElMLGen* generator) {
    return ParamParser(text, position, params, generator).Run();
}

} // namespace zv::te
