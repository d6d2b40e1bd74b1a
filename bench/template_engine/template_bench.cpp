// Throughput of the template engine in MB/s for plain text, for macro-dense text, for a
// looped template split into pages, and for a catalogue page of records side by side with
// ctemplate; each is run at two sizes to show that doubling the input doubles the time.
//   zv_template_engine_bench [plain|dense|looped|records]...   (default: all)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "record_page.h"
#include "template_engine/ml_gen.h"

namespace {

using namespace zv::te;
using Clock = std::chrono::steady_clock;

struct Measure {
    double seconds = 0;
    double scannedBytes = 0; // template text the engine went through
    std::size_t outputBytes = 0;
    int pages = 0;
};

// Best of five runs of one prepared engine, after one warm-up run (the first run of a large
// template pays for fresh memory pages).
Measure Time(TElMLGen& gen, double scannedPerRun) {
    Measure best;
    best.seconds = 1e30;
    for (int run = -1; run < 5; ++run) {
        std::size_t out = 0;
        int pages = 0;
        gen.OnWriteString = [&out](TBaseElMLGen&, std::string_view v) { out += v.size(); };
        gen.OnPageBegin = [&pages](TBaseElMLGen&, int) { ++pages; };
        const auto start = Clock::now();
        gen.Execute();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (std::getenv("ZV_BENCH_VERBOSE"))
            std::printf("  run %d: %.3f s, %zu bytes out\n", run, s, out);
        if (run >= 0 && s < best.seconds)
            best = {s, scannedPerRun, out, pages};
    }
    return best;
}

std::string Repeat(const std::string& unit, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    return text;
}

Measure PlainText(std::size_t bytes) {
    TElMLGen gen;
    gen.Template().SetText(Repeat("<p class=\"x\">Gr\xfc\xdf"
                                  "e und Preis: 12,50 EUR</p>\n"
                                  "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n",
                                  bytes));
    return Time(gen, static_cast<double>(gen.Template().Text().size()));
}

Measure MacroDense(std::size_t bytes) {
    TElMLGen gen;
    gen.Template().SetText(Repeat("<td><macro name=itemsName/></td><td><macro name=itemsPrice "
                                  "format=\"0.00\"/></td>\n",
                                  bytes));
    gen.OnMacroFound = [](TBaseElMLGen&, const std::string& name, const TStringParameters&,
                          std::string& result, bool&) { result = name; };
    return Time(gen, static_cast<double>(gen.Template().Text().size()));
}

// A page header, a loop of `rowsPerPage` rows per page and a footer, split into `pages` pages.
Measure LoopedPages(int pages, int rowsPerPage) {
    TElMLGen gen;
    gen.Template().SetText("<html><head><title><macro name=title/></title></head><body>\n"
                           "<table>\n<repeat name=items>\n"
                           "<tr><td><macro name=itemsName/></td><td>12,50</td></tr>\n"
                           "</repeat name=items>\n</table>\n</body></html>\n");
    const int total = pages * rowsPerPage;
    gen.OnLoopIteration = [total, rowsPerPage](TBaseElMLGen& g, int numb, const std::string&,
                                               const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= total;
        if (!done && g.LoopPageCounter(numb) == rowsPerPage)
            g.NewPage();
    };
    gen.OnMacroFound = [](TBaseElMLGen&, const std::string&, const TStringParameters&,
                          std::string& result, bool&) { result = "Artikel"; };
    const std::string text = gen.Template().Text();
    const std::size_t body = text.find("</repeat") - text.find("<tr>");
    const double scanned =
        static_cast<double>(text.size()) * pages + static_cast<double>(body) * (total - pages);
    return Time(gen, scanned);
}

void Report(const char* name, const Measure& small, const Measure& big) {
    auto mbs = [](const Measure& m) { return m.scannedBytes / 1e6 / m.seconds; };
    std::printf("%-26s %9.1f MB in %7.3f s = %7.1f MB/s | doubled: %9.1f MB in %7.3f s = "
                "%7.1f MB/s | time ratio %.2f\n",
                name, small.scannedBytes / 1e6, small.seconds, mbs(small), big.scannedBytes / 1e6,
                big.seconds, mbs(big), big.seconds / small.seconds);
}

// Our engine and ctemplate on the same page of records; both pages must be the same bytes.
// Returns false when they differ.
bool CompareWithCtemplate(int records) {
    const int runs = 15;
    const zv::bench::PagePair one = zv::bench::RenderBoth(records, runs);
    const zv::bench::PagePair two = zv::bench::RenderBoth(2 * records, runs);
    const bool same =
        one.Ours.output == one.Ctemplate.output && two.Ours.output == two.Ctemplate.output;
    const double mb = static_cast<double>(one.Ours.output.size()) / 1e6;
    std::printf("page of %d records (8 macros, 1 condition each), %.1f MB out, outputs %s\n",
                records, mb, same ? "identical" : "DIFFER");
    auto line = [mb](const char* name, const zv::bench::PageTiming& t,
                     const zv::bench::PageTiming& doubled) {
        std::printf("  %-10s %7.4f s = %7.1f MB/s | doubled: %7.4f s, time ratio %.2f\n", name,
                    t.seconds, mb / t.seconds, doubled.seconds, doubled.seconds / t.seconds);
    };
    line("ours", one.Ours, two.Ours);
    line("ctemplate", one.Ctemplate, two.Ctemplate);
    std::printf("  our time / ctemplate's: %.2f (target: at most 2.50)\n",
                one.Ours.seconds / one.Ctemplate.seconds);
    return same;
}

bool Wanted(int argc, char** argv, const char* name) {
    if (argc < 2)
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t size = 8u << 20; // doubled stays below the size from which every
                                       // allocation maps fresh pages
    if (Wanted(argc, argv, "plain")) {
        const Measure plain = PlainText(size);
        Report("plain text (HTML, no tags)", plain, PlainText(2 * size));
    }
    if (Wanted(argc, argv, "dense")) {
        const Measure dense = MacroDense(size / 4);
        Report("macro-dense text", dense, MacroDense(size / 2));
    }
    if (Wanted(argc, argv, "looped")) {
        const Measure pages = LoopedPages(10000, 10);
        const Measure doubled = LoopedPages(20000, 10);
        Report("looped, 10,000 pages", pages, doubled);
        std::printf("pages built: %d and %d; pages per second: %.0f\n", pages.pages,
                    doubled.pages, pages.pages / pages.seconds);
    }
    if (Wanted(argc, argv, "records") && !CompareWithCtemplate(10000))
        return 1;
    return 0;
}
