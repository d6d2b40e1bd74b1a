#pragma once

#include "data/NumberFormat.h"

#include <clocale>

// German number separators for the test's life, as the program takes them where the locale
// names no region.
class GermanNumbers {
public:
    GermanNumbers() {
        std::setlocale(LC_NUMERIC, "C");
        FollowRegionalNumberFormats();
    }
    ~GermanNumbers() { ForgetRegionalNumberFormats(); }
    GermanNumbers(const GermanNumbers&) = delete;
    GermanNumbers& operator=(const GermanNumbers&) = delete;
};
