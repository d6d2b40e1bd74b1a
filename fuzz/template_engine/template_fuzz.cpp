// Feeds arbitrary bytes to the template engine: the first bytes choose the host's answers
// (prefix, custom tag, conditions, loop lengths, page breaks, macro values), the rest is the
// template. Template errors are expected; crashes, hangs, sanitizer reports and any exception
// other than the engine's own are faults.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "template_engine/ml_gen.h"

namespace {

using namespace zv::te;

constexpr int MaxPages = 40;
constexpr int MaxIterations = 20000;

struct HostScript {
    std::uint8_t flags = 0;
    int loopLimit = 1;
    int breakAt = 0;
    std::string macroValue;
};

HostScript ReadScript(const std::uint8_t*& data, std::size_t& size) {
    static const std::array<std::string_view, 6> values = {"", "x", "A&B", "<b>", "line\r\n", "#"};
    HostScript s;
    if (size < 4)
        return s;
    s.flags = data[0];
    s.loopLimit = data[1] % 8;
    s.breakAt = data[2] % 4;
    s.macroValue = values[data[3] % values.size()];
    data += 4;
    size -= 4;
    return s;
}

void Bind(TElMLGen& gen, const HostScript& s, int& iterations, std::size_t& written) {
    gen.OnWriteString = [&written](TBaseElMLGen&, std::string_view v) { written += v.size(); };
    gen.OnIfFound = [&s](TBaseElMLGen&, const std::string& name, const TStringParameters&,
                         bool& result) { result = ((s.flags >> 2) + name.size()) % 2 == 0; };
    gen.OnMacroFound = [&s](TBaseElMLGen&, const std::string& name, const TStringParameters& p,
                            std::string& result, bool& useTable) {
        result = s.macroValue + (p.IndexOf("x") >= 0 ? p.Values("x") : name);
        useTable = (s.flags & 8) != 0;
    };
    gen.OnLoopIteration = [&s, &iterations](TBaseElMLGen& g, int numb, const std::string&,
                                            const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= s.loopLimit || ++iterations > MaxIterations;
        if (!done && s.breakAt != 0 && g.LoopPageCounter(numb) == s.breakAt &&
            g.PageNumber() < MaxPages) {
            try {
                g.NewPage();
            } catch (const EngineError&) {
            }
        }
    };
    gen.OnTagFound = [](TBaseElMLGen& g, std::string_view, bool, const TStringParameters& p) {
        for (int i = 0; i < p.Count(); ++i)
            (void)p.Names(i);
        (void)g.FindLoop("a");
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HostScript script = ReadScript(data, size);
    TElMLGen gen;
    int iterations = 0;
    std::size_t written = 0;
    Bind(gen, script, iterations, written);
    if (script.flags & 1)
        gen.SetTagPrefix("ml:");
    if (script.flags & 2)
        gen.CustomTagNames().Add("t");
    try {
        gen.Template().SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EngineError&) {
    }
    try {
        gen.Execute();
    } catch (const EngineError&) {
    }
    return 0;
}
