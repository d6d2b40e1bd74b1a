// The German order of text: letters without regard to case and accents first, then accents,
// then case.
#include "data/GermanOrder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(GermanOrder, SortsAsAGermanReaderExpects) {
    const struct {
        const char* Name;
        std::vector<std::string> Sorted;
    } cases[] = {
        {"case and umlauts folded", {"apfel", "Äpfel", "Birne", "Öl", "Zucker"}},
        {"unaccented before accented", {"Muller", "Müller", "Mullerin"}},
        {"sharp s as ss", {"Strasse", "Straße", "Strassen"}},
        {"lower case before upper case", {"apfel", "Apfel", "apfelmus"}},
        {"other accents and ligatures", {"Cafe", "Café", "Coeur", "Cœur", "Crème", "Ćwiek"}},
        {"digits and other characters", {"1 Tisch", "9 Stühle", "Ärger", "Ω"}},
        {"bytes of no character", {"a", std::string("a\xFF"), "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> shuffled(c.Sorted.rbegin(), c.Sorted.rend());
        std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
            return CompareGerman(a, b) < 0;
        });
        EXPECT_EQ(shuffled, c.Sorted);
        for (const std::string& s : c.Sorted)
            EXPECT_EQ(CompareGerman(s, s), 0) << s;
    }
}

} // namespace
