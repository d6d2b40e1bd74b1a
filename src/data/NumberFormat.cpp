#include "data/NumberFormat.h"

#include <clocale>
#include <cstring>
#include <optional>

namespace {

std::optional<TNumberSeparators>& fallback() {
    static std::optional<TNumberSeparators> separators;
    return separators;
}

bool namesNoRegion(const char* name) {
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

// The separators a keyboard gives for a typographic one: a plain apostrophe for the Swiss "’",
// a plain space for the no-break spaces.
std::string typedFormOf(const std::string& separator) {
    if (separator == "\u2019")
        return "'";
    if (separator == "\u00a0" || separator == "\u202f")
        return " ";
    return {};
}

bool startsAt(const std::string& text, size_t at, const std::string& part) {
    return !part.empty() && text.compare(at, part.size(), part) == 0;
}

struct TReading {
    TNumberEntry State = TNumberEntry::Invalid;
    std::string Plain;
};

TReading readDigits(const std::string& text, const TNumberSeparators& s) {
    TReading r;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        r.Plain += '-';
        ++i;
    }
    const std::string typed = typedFormOf(s.Thousands);
    int group = 0;         // digits since the start or the last thousands separator
    bool grouped = false;  // a thousands separator was seen
    bool decimals = false; // behind the decimal separator
    bool digits = false;
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (grouped && !decimals && ++group > 3)
                return r;
            if (!grouped && !decimals)
                ++group;
            r.Plain += c;
            digits = true;
            ++i;
        } else if (!decimals && startsAt(text, i, s.Decimal)) {
            if (grouped && group != 3)
                return r;
            decimals = true;
            r.Plain += '.';
            i += s.Decimal.size();
        } else if (!decimals && (startsAt(text, i, s.Thousands) || startsAt(text, i, typed))) {
            // Only after a first group of one to three digits, then after groups of three.
            if (group == 0 || (!grouped && group > 3) || (grouped && group != 3))
                return r;
            grouped = true;
            group = 0;
            i += startsAt(text, i, s.Thousands) ? s.Thousands.size() : typed.size();
        } else {
            return r;
        }
    }
    bool complete = digits && (!grouped || decimals || group == 3);
    r.State = complete ? TNumberEntry::Complete : TNumberEntry::Partial;
    if (!complete)
        r.Plain.clear();
    else if (r.Plain.back() == '.')
        r.Plain.pop_back();
    return r;
}

TReading read(const std::string& text, const TNumberSeparators& s) {
    TReading r = readDigits(text, s);
    if (r.State == TNumberEntry::Invalid)
        r.Plain.clear();
    return r;
}

} // namespace

TNumberSeparators NumberSeparators() {
    if (fallback())
        return *fallback();
    const std::lconv* conv = std::localeconv();
    return {conv->decimal_point, conv->thousands_sep};
}

bool LocaleNamesNoRegion() {
    return namesNoRegion(std::setlocale(LC_NUMERIC, nullptr));
}

void FollowRegionalNumberFormats() {
    if (LocaleNamesNoRegion())
        fallback() = TNumberSeparators{",", "."};
    else
        fallback().reset();
}

void ForgetRegionalNumberFormats() {
    fallback().reset();
}

TNumberEntry CheckNumberEntry(const std::string& text, const TNumberSeparators& separators) {
    return read(text, separators).State;
}

std::string PlainNumberText(const std::string& text, const TNumberSeparators& separators) {
    return read(text, separators).Plain;
}
