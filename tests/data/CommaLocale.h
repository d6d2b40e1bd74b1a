#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

// Switches LC_NUMERIC to de_DE.UTF-8 for the test's life: the installed locale, else one built
// with localedef into the temporary folder.
class CommaLocale {
public:
    explicit CommaLocale(const std::filesystem::path& folder) {
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            return;
        std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() +
                              "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        setenv("LOCPATH", folder.c_str(), 1);
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return *std::localeconv()->decimal_point == ','; }
};

