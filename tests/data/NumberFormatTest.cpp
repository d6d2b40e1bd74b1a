// Decimal numbers as a merchant types and reads them: the separators of the regional settings,
// German ones where the system names no region.
#include "data/Field.h"
#include "data/NumberFormat.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

const TNumberSeparators German{",", "."};
const TNumberSeparators English{".", ","};
const TNumberSeparators Swiss{".", "\u2019"};

struct TEntryCase {
    const char* Text;
    const TNumberSeparators* Separators;
    TNumberEntry State;
    const char* Plain;
};

// Thousands separators only between groups of three digits, the decimal separator once; a text
// on its way to a number is partial and names no number yet.
TEST(NumberEntry, SeparatorsOfTheRegionDecideWhatANumberIs) {
    using E = TNumberEntry;
    const TEntryCase cases[] = {
        {"1.234,56", &German, E::Complete, "1234.56"},
        {"-1.234.567,5", &German, E::Complete, "-1234567.5"},
        {"1234,5", &German, E::Complete, "1234.5"},
        {"8,", &German, E::Complete, "8"},
        {",5", &German, E::Complete, ".5"},
        {"1.234", &German, E::Complete, "1234"},
        {"1.23", &German, E::Partial, ""},
        {"8.90", &German, E::Partial, ""},
        {"1.", &German, E::Partial, ""},
        {"-", &German, E::Partial, ""},
        {"", &German, E::Partial, ""},
        {"1,234.50", &German, E::Invalid, ""},
        {"1.2345", &German, E::Invalid, ""},
        {"1234.5", &German, E::Invalid, ""},
        {"1,2,3", &German, E::Invalid, ""},
        {"1.,5", &German, E::Invalid, ""},
        {".5", &German, E::Invalid, ""},
        {"1 234", &German, E::Invalid, ""},
        {"1,234.50", &English, E::Complete, "1234.50"},
        {"1.234,56", &English, E::Invalid, ""},
        {"1\u2019234.5", &Swiss, E::Complete, "1234.5"},
        {"1'234.5", &Swiss, E::Complete, "1234.5"},
        {"1'23", &Swiss, E::Partial, ""},
    };
    for (const TEntryCase& c : cases) {
        EXPECT_EQ(CheckNumberEntry(c.Text, *c.Separators), c.State) << c.Text;
        EXPECT_EQ(PlainNumberText(c.Text, *c.Separators), c.Plain) << c.Text;
    }
}

// A system without a region (C, the default of a fresh machine) shows and reads German numbers;
// a regional locale is followed again once the program finds one.
TEST(NumberEntry, ALocaleWithoutRegionGivesGermanNumbers) {
    std::setlocale(LC_NUMERIC, "C");
    FollowRegionalNumberFormats();
    EXPECT_EQ(FormatFloat("0.00", 8.9), "8,90");
    EXPECT_EQ(FormatFloat("#,##0.00", -1234567.5), "-1.234.567,50");
    EXPECT_EQ(FormatFloat("", 16.5), "16,5");
    EXPECT_EQ(FloatToStr(16.5), "16.5"); // stored and exchanged text keeps its full stop
    ForgetRegionalNumberFormats();
    EXPECT_EQ(FormatFloat("0.00", 8.9), "8.90");
}

} // namespace
