#pragma once

#include <string>

// The separators of numbers as the merchant sees and types them.
struct TNumberSeparators {
    std::string Decimal;   // "," under a German locale
    std::string Thousands; // "." under a German locale; may be empty
};

// The separators of the system's numeric locale, or German ones ("," and ".") once
// FollowRegionalNumberFormats found a locale that names no region.
TNumberSeparators NumberSeparators();

// Whether the system's numeric locale names no region (C, POSIX, C.UTF-8). The program then takes
// German conventions, as its whole user interface is German.
bool LocaleNamesNoRegion();

// Called at program start, after the application took its locale from the environment: where the
// numeric locale names no region (C, POSIX, C.UTF-8), numbers take German separators, as the
// whole user interface is German; a regional locale (de_DE, de_CH, en_US) is followed.
void FollowRegionalNumberFormats();
// Ends the German fallback again (tests).
void ForgetRegionalNumberFormats();

// How far a typed decimal number is: `Complete` texts name a number, `Partial` ones may still
// become one ("", "-", "1.23" on the way to "1.234"), `Invalid` ones never will. Accepted are an
// optional minus, digits with the thousands separator only between groups of three digits, and
// the decimal separator once, followed by digits only.
enum class TNumberEntry { Invalid, Partial, Complete };
TNumberEntry CheckNumberEntry(const std::string& text, const TNumberSeparators& separators);
// The number of a `Complete` text without its separators, with a full stop ("-1234.5"); an empty
// text for any other.
std::string PlainNumberText(const std::string& text, const TNumberSeparators& separators);
