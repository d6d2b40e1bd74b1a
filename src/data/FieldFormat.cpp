#include "data/Field.h"

#include "data/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Groups the digits of the whole part by the thousands separator of the number format ("," where
// it names none): "-1234567.50" -> "-1,234,567.50", in German "-1234567,50" -> "-1.234.567,50".
std::string groupThousands(const std::string& text) {
    const std::string own = NumberSeparators().Thousands;
    const std::string separator = own.empty() ? "," : own;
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

// The value with a fixed number of decimals, rounded half away from zero on its decimal digits
// (the 15 significant digits that the general format shows): 0.125 -> "0.13", 2.625 -> "2.63",
// -0.004 -> "0.00". The decimal separator is the number format's.
std::string fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        return buf;
    }
    constexpr int kDigits = 15;
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                std::chars_format::scientific, kDigits - 1);
    std::string scientific(buf, result.ptr); // "d.dddddddddddddde+XX"
    size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    int wholeDigits = std::atoi(scientific.c_str() + e + 1) + 1; // digits before the point
    int keep = wholeDigits + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < kDigits) {
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        for (int i = keep - 1; up && i >= 0; --i) {
            up = digits[static_cast<size_t>(i)] == '9';
            digits[static_cast<size_t>(i)] = up ? '0' : static_cast<char>(digits[i] + 1);
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            ++wholeDigits;
        }
    }
    // Place the point: zeros in front of the digits when the value is below 1, behind them
    // when the digits end before the last decimal.
    if (wholeDigits < 1) {
        digits.insert(0, static_cast<size_t>(std::min(1 - wholeDigits, decimals + 1)), '0');
        wholeDigits = 1;
    }
    digits.resize(static_cast<size_t>(wholeDigits + decimals), '0');
    std::string text = digits.substr(0, static_cast<size_t>(wholeDigits));
    if (decimals > 0)
        text += NumberSeparators().Decimal + digits.substr(static_cast<size_t>(wholeDigits));
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    return (value < 0 && !zero ? "-" : "") + text;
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
        auto result = std::to_chars(general, general + sizeof general, value,
                                    std::chars_format::general, 15);
        std::string text(general, result.ptr);
        if (size_t point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, NumberSeparators().Decimal);
        return text;
    }
    size_t dot = format.find('.');
    int decimals = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
            ++decimals;
    bool thousands = format.substr(0, dot).find(',') != std::string::npos;
    std::string text = fixedDecimals(value, decimals);
    if (thousands)
        text = groupThousands(text);
    return text;
}
