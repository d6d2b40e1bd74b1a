#include "data/Field.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Groups the digits of the whole part by the system's thousands separator ("," where the system
// names none): "-1234567.50" -> "-1,234,567.50", under a German locale "-1234567,50" ->
// "-1.234.567,50".
std::string groupThousands(const std::string& text) {
    const char* systemSeparator = std::localeconv()->thousands_sep;
    const std::string separator = *systemSeparator ? systemSeparator : ",";
    size_t start = text[0] == '-' ? 1 : 0;
    size_t end = std::min(text.find_first_not_of("0123456789", start), text.size());
    std::string out = text.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        out += text[i];
        size_t left = end - i - 1;
        if (left > 0 && left % 3 == 0)
            out += separator;
    }
    return out + text.substr(end);
}

} // namespace

std::string FloatToStr(double value) {
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value); // no locale: reads back as written
    return std::string(buf, result.ptr);
}

std::string FormatFloat(const std::string& format, double value) {
    if (format.empty()) {
        char general[64];
        std::snprintf(general, sizeof general, "%.15g", value);
        return general;
    }
    size_t dot = format.find('.');
    int decimals = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
            ++decimals;
    bool thousands = format.substr(0, dot).find(',') != std::string::npos;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    if (text == "-0" || text.rfind("-0.", 0) == 0) {
        if (text.find_first_not_of("-0.") == std::string::npos)
            text.erase(0, 1);
    }
    if (thousands)
        text = groupThousands(text);
    return text;
}
