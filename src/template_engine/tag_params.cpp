#include "template_engine/tag_params.h"

#include <cstring>
#include <string>
#include <string_view>

#include "template_engine/byte_scan.h"
#include "template_engine/engine_error.h"
#include "template_engine/messages.h"
#include "template_engine/string_parameters.h"

namespace zv::te {

namespace {

// How a character acts in a quoted value: Stop ends a run of ordinary characters, Hash marks
// a possible escape and is otherwise ordinary.
enum CharClass : unsigned char { Plain = 0, Hash = 1, Stop = 2 };
struct QuotedClasses {
    CharClass Of[256] = {};

    constexpr QuotedClasses() {
        for (unsigned char c : {'"', CR, LF})
            Of[c] = Stop;
        Of[static_cast<unsigned char>('#')] = Hash;
    }
};
constexpr QuotedClasses Quoted;

// The list holds exactly the parameters completed, the caller's position is where the parse
// stopped, and the error reports that position.
[[noreturn]] [[gnu::noinline]] void Fail(std::string_view text, Pos pos, Pos& position,
                                         TStringParameters& params, int count,
                                         const TBaseElMLGen* generator) {
    params.Truncate(count);
    position = pos;
    throw MakeMlGenException(generator, text, pos, msg::CanNotAnalyzeTag);
}

// The record for the next parameter, named `name`. A record in reuse often holds the same name
// already, so the name is compared before it is copied.
inline TStringsRec& NextRecord(TStringParameters& params, int count, std::string_view name) {
    TStringsRec& record = params.Slot(count);
    if (std::string_view(record.Name) != name) {
        record.Name.clear();
        record.Name.append(name);
    }
    return record;
}

void StoreValue(std::string& value, std::string_view raw, bool escapes) {
    if (escapes) {
        DecodeEscapesTo(raw, value);
        return;
    }
    value.clear(); // then append: cheaper than assign for short values
    value.append(raw);
}

} // namespace

// One left-to-right pass. Names and unquoted values are slices of the text, copied once into
// the records of the list, which keep their storage from tag to tag.
bool ParseTagParams(std::string_view text, Pos& position, TStringParameters& params,
                    const TBaseElMLGen* generator) {
    const char* const data = text.data();
    const auto len = static_cast<Pos>(text.size());
    auto at = [data](Pos p) { return data[p - 1]; };
    auto slice = [data](Pos from, Pos to) {
        return std::string_view(data + (from - 1), static_cast<std::size_t>(to - from));
    };
    Pos pos = position;
    int count = 0;
    bool ended = false;
    bool closed = false;
    // At ">" or "/": consumes the end of the tag; a "/" not followed by ">" is an error.
    auto tagEnd = [&]() {
        if (at(pos) == '>') {
            ++pos;
            ended = true;
            return;
        }
        if (!(pos + 1 <= len && at(pos + 1) == '>'))
            Fail(text, pos, position, params, count, generator);
        pos += 2;
        ended = closed = true;
    };

    if (pos > len)
        Fail(text, pos, position, params, count, generator);
    while (true) {
        while (pos <= len && at(pos) == ' ')
            ++pos;
        if (pos > len)
            Fail(text, pos, position, params, count, generator);

        // A name ends at a blank, tab or "=" (not consumed) or at the end of the tag (consumed).
        const Pos nameStart = pos;
        if (pos <= len)
            pos = FindAny<' ', '\t', '=', '>', '/', '"', '<', CR, LF>(data + (pos - 1), data + len) -
                  data + 1;
        const std::string_view name = slice(nameStart, pos);
        if (pos <= len) {
            const char c = at(pos);
            if (c == '>' || c == '/')
                tagEnd();
            else if (c == '"' || c == '<' || IsLineBreakChar(c))
                Fail(text, pos, position, params, count, generator);
        }
        if (ended) {
            if (!name.empty())
                StoreValue(NextRecord(params, count++, name).Value, {}, false);
            break;
        }
        if (pos > len || name.empty())
            Fail(text, pos, position, params, count, generator);
        if (at(pos) != '=') {
            StoreValue(NextRecord(params, count++, name).Value, {}, false);
            continue;
        }
        ++pos;
        if (pos > len)
            Fail(text, pos, position, params, count, generator);

        unsigned char escapes = 0;
        if (at(pos) == '"') {
            // Up to the closing double quote (consumed); each line break becomes one blank.
            // The end of the text ends the value, leaving the position two past the end.
            ++pos;
            std::string& value = NextRecord(params, count, name).Value;
            value.clear();
            bool quoteClosed = false;
            while (true) {
                const Pos start = pos;
                unsigned char k = 0;
                while (pos <= len &&
                       (k = Quoted.Of[static_cast<unsigned char>(at(pos))]) != Stop) {
                    escapes |= k;
                    ++pos;
                }
                value.append(slice(start, pos));
                if (pos > len)
                    break;
                if (at(pos) == '"') {
                    ++pos;
                    quoteClosed = true;
                    break;
                }
                value += ' ';
                pos = SkipLineBreak(text, pos);
                if (pos < 0)
                    break;
            }
            if (!quoteClosed)
                pos = len + 2;
            if (escapes)
                DecodeEscapesInPlace(value);
            ++count;
        } else {
            // Up to a blank, tab or line break (consumed) or the end of the tag (consumed); the
            // end of the text ends the value, leaving the position two past the end.
            const Pos valueStart = pos;
            bool hashes = false;
            pos = FindAny<' ', '\t', CR, LF, '>', '/', '"'>(data + (pos - 1), data + len, &hashes) -
                  data + 1;
            escapes = hashes;
            const std::string_view raw = slice(valueStart, pos);
            if (pos > len) {
                pos = len + 2;
            } else {
                const char c = at(pos);
                if (c == '>' || c == '/')
                    tagEnd();
                else if (c == '"')
                    Fail(text, pos, position, params, count, generator);
                else
                    ++pos;
            }
            StoreValue(NextRecord(params, count++, name).Value, raw, escapes != 0);
        }
        if (ended)
            break;
    }
    params.Truncate(count);
    position = pos;
    return closed;
}

} // namespace zv::te
