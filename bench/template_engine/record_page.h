#pragma once
// A catalogue page of N records (eight values and one condition per record) rendered by our
// engine and by ctemplate from the same data, timed side by side.
#include <string>

namespace zv::bench {

struct PageTiming {
    double seconds = 0; // best run
    std::string output; // the page of the best run
};

struct PagePair {
    PageTiming Ours;
    PageTiming Ctemplate;
};

/// Renders the page of `records` records with our engine and with ctemplate, alternating
/// between the two so that both meet the same load of the machine, and keeps the best time of
/// each. Our host's answers are prepared before the timer starts and each macro costs it one
/// hash look-up; ctemplate's dictionary is filled before the timer starts.
PagePair RenderBoth(int records, int runs);

} // namespace zv::bench
