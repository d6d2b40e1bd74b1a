// Field text under a locale whose decimal separator is a comma, as on a German desktop, where
// the program's Qt application takes LC_NUMERIC from the user's settings.
#include "CommaLocale.h"
#include "TempProject.h"

#include "data/DbErrors.h"
#include "data/Table.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;

// A new article under the comma locale; the tests skip where no such locale can be had.
class FieldLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (!locale.active())
            GTEST_SKIP() << "no de_DE locale available";
        items.SetDatabaseName(project.dataDir());
        items.SetTableName("items");
        items.Open();
        items.Append();
    }

    TempProject project;
    CommaLocale locale{project.root()};
    TTable items{"items"};
    TField& weight() { return items.FieldByName("Weight"); }
};

TEST_F(FieldLocale, TextOfAFloatReadsBackUnderACommaLocale) {
    TField& itemno = items.FieldByName("Itemno");
    weight().SetAsFloat(1.5);
    EXPECT_EQ(weight().AsString(), "1.5");
    weight().SetAsString(weight().AsString());
    EXPECT_EQ(weight().AsFloat(), 1.5);
    itemno.SetAsFloat(2.25);
    EXPECT_EQ(itemno.AsFloat(), 2.25);
    weight().DisplayFormat = "0.00";
    EXPECT_EQ(weight().DisplayText(), "1,50"); // display text follows the system's separator
}

// A display format with thousands groups uses the system's separators for both: the groups are
// those of the whole part only.
TEST_F(FieldLocale, ThousandsGroupsFollowTheSystemsSeparators) {
    weight().DisplayFormat = "#,##0.00";
    const std::pair<double, const char*> cases[] = {
        {-1234567.5, "-1.234.567,50"}, {1234.5, "1.234,50"}, {999.5, "999,50"}};
    for (const auto& [value, text] : cases) {
        weight().SetAsFloat(value);
        EXPECT_EQ(weight().DisplayText(), text) << text;
    }
}

// Fixed decimals round ties away from zero, and a negative value that rounds to zero loses its
// sign, under the comma locale as well.
TEST_F(FieldLocale, FixedDecimalsRoundHalfAwayFromZero) {
    weight().DisplayFormat = "0.00";
    const std::pair<double, const char*> cases[] = {{0.125, "0,13"},     {2.625, "2,63"},
                                                    {1.375, "1,38"},     {-0.004, "0,00"},
                                                    {1234.5, "1234,50"}, {-0.005, "-0,01"}};
    for (const auto& [value, text] : cases) {
        weight().SetAsFloat(value);
        EXPECT_EQ(weight().DisplayText(), text) << value;
    }
}

// What the display text shows, and what a German user types, is read back as well.
TEST_F(FieldLocale, TextWithTheSystemsDecimalCommaIsAccepted) {
    const std::pair<const char*, double> cases[] = {{"1,50", 1.5}, {"-0,25", -0.25}, {"2.5", 2.5}};
    for (const auto& [text, value] : cases) {
        weight().SetAsString(text);
        EXPECT_EQ(weight().AsFloat(), value) << text;
    }
    for (const char* text : {"1.234,5", "1,2,3"})
        EXPECT_THROW(weight().SetAsString(text), EDatabaseError) << text;
    items.FieldByName("Itemno").SetAsString("3,75");
    EXPECT_EQ(items.FieldByName("Itemno").AsFloat(), 3.75);
}

} // namespace
