#pragma once
// A catalogue page of N records (eight values and one condition per record) rendered by our
// engine and by ctemplate from the same data, timed side by side.
#include <string>

namespace zv::bench {

struct PageTiming {
    double seconds = 0; // best run
    std::string output; // the page of the best run
};

/// Renders the page with our engine; the host's answers are prepared before the timer starts
/// and each macro costs the host one hash look-up.
PageTiming RenderWithEngine(int records);
/// Renders the page with ctemplate; its dictionary is filled before the timer starts.
PageTiming RenderWithCtemplate(int records);

} // namespace zv::bench
