#include "messages/SystemErrorText.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

// Every error number gives a German sentence, never the system's English text, and no error
// gives none.
TEST(SystemErrorText, NoErrorNumberShowsTheSystemsEnglishText) {
    EXPECT_EQ(SystemErrorText(0), "");
    EXPECT_EQ(SystemErrorText(ENOSPC), "Auf dem Datenträger ist nicht genug Platz.");
    EXPECT_EQ(SystemErrorText(ENOTDIR), "Ein Teil des Pfades ist kein Ordner.");
    for (int error = 1; error < 134; ++error) {
        const std::string text = SystemErrorText(error);
        EXPECT_FALSE(text.empty()) << error;
        EXPECT_EQ(text.find(std::strerror(error)), std::string::npos) << error << ": " << text;
    }
}
