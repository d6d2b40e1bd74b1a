#include "record_page.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <ctemplate/template.h>

#include "template_engine/ml_gen.h"

namespace zv::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The eight values of a record, in the order the page shows them, and its condition.
const char* const ValueNames[] = {"itemsNr",    "itemsLink",  "itemsName",   "itemsShort",
                                  "itemsPrice", "itemsUnit", "itemsWeight", "itemsPicture"};
constexpr int ValueCount = 8;
const char* const ConditionName = "itemsOffer";

struct Record {
    std::string Values[ValueCount];
    bool Offer = false;
};

std::vector<Record> MakeRecords(int count) {
    std::vector<Record> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Record& r = records[static_cast<std::size_t>(i)];
        const std::string nr = std::to_string(10001 + i);
        r.Values[0] = nr;
        r.Values[1] = "artikel/a" + nr + ".htm";
        r.Values[2] = "Gartenschere Profi " + nr;
        r.Values[3] = "Geschmiedeter Stahl, rutschfester Griff, f\xfcr "
                      "Rosen und Hecken";
        r.Values[4] = std::to_string(5 + i % 90) + "." + std::to_string(10 + i % 89);
        r.Values[5] = i % 4 == 0 ? "Paar" : "St\xfc" "ck";
        r.Values[6] = "0." + std::to_string(100 + i % 899);
        r.Values[7] = "bilder/p" + nr + ".jpg";
        r.Offer = i % 3 == 0;
    }
    return records;
}

// Our template: the loop and its end tag stand alone on their lines and leave no trace.
const char* const EngineTemplate =
    "<html><head><title>Katalog</title></head><body>\n"
    "<table class=\"items\">\n"
    "<repeat name=items>\n"
    "<tr class=\"row\"><td class=\"nr\"><macro name=itemsNr/></td><td class=\"name\">"
    "<a href=\"<macro name=itemsLink/>\"><macro name=itemsName/></a></td>\n"
    "<td class=\"text\"><macro name=itemsShort/></td><td class=\"price\">"
    "<macro name=itemsPrice/> EUR</td><td class=\"unit\"><macro name=itemsUnit/></td>\n"
    "<td class=\"weight\"><macro name=itemsWeight/> kg</td><td class=\"pic\">"
    "<img src=\"<macro name=itemsPicture/>\" alt=\"\"></td>\n"
    "<if name=itemsOffer><td class=\"offer\">Angebot</td><else name=itemsOffer/>"
    "<td class=\"regular\">-</td></if name=itemsOffer></tr>\n"
    "</repeat name=items>\n"
    "</table>\n"
    "</body></html>\n";

// The same page for ctemplate, with the CR LF line ends our engine writes.
const char* const CtemplateTemplate =
    "<html><head><title>Katalog</title></head><body>\r\n"
    "<table class=\"items\">\r\n"
    "{{#ITEMS}}"
    "<tr class=\"row\"><td class=\"nr\">{{itemsNr}}</td><td class=\"name\">"
    "<a href=\"{{itemsLink}}\">{{itemsName}}</a></td>\r\n"
    "<td class=\"text\">{{itemsShort}}</td><td class=\"price\">"
    "{{itemsPrice}} EUR</td><td class=\"unit\">{{itemsUnit}}</td>\r\n"
    "<td class=\"weight\">{{itemsWeight}} kg</td><td class=\"pic\">"
    "<img src=\"{{itemsPicture}}\" alt=\"\"></td>\r\n"
    "{{#OFFER}}<td class=\"offer\">Angebot</td>{{/OFFER}}"
    "{{#REGULAR}}<td class=\"regular\">-</td>{{/REGULAR}}</tr>\r\n"
    "{{/ITEMS}}"
    "</table>\r\n"
    "</body></html>\r\n";

using Renderer = std::function<void(std::string& out)>;

// One timed run of `render` into `out` (emptied first); keeps the best time in `best`.
void TimeRun(const Renderer& render, std::string& out, PageTiming& best, bool counted) {
    out.clear();
    const auto start = Clock::now();
    render(out);
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (counted && s < best.seconds) {
        best.seconds = s;
        best.output = out;
    }
}

// Our engine with the host's answers prepared; lives as long as the renderer it hands out.
class EngineHost {
public:
    explicit EngineHost(int records);
    void Render(std::string& out) {
        out_ = &out;
        gen_.Execute();
    }

private:
    zv::te::TElMLGen gen_;
    std::string* out_ = nullptr;
    std::unordered_map<std::string, std::vector<std::string>> macros_;
    std::unordered_map<std::string, std::vector<bool>> conditions_;
};

// ctemplate with its dictionary filled.
class CtemplateHost {
public:
    explicit CtemplateHost(int records);
    ~CtemplateHost() { delete tpl_; }
    CtemplateHost(const CtemplateHost&) = delete;
    CtemplateHost& operator=(const CtemplateHost&) = delete;
    void Render(std::string& out) {
        if (!tpl_->Expand(&out, &dict_))
            throw std::runtime_error("ctemplate failed to expand the page");
    }

private:
    ctemplate::Template* tpl_ = nullptr;
    ctemplate::TemplateDictionary dict_{"page"};
};

EngineHost::EngineHost(int records) {
    using namespace zv::te;
    const std::vector<Record> data = MakeRecords(records);
    for (int v = 0; v < ValueCount; ++v) {
        auto& column = macros_[ValueNames[v]];
        for (const Record& r : data)
            column.push_back(r.Values[v]);
    }
    for (const Record& r : data)
        conditions_[ConditionName].push_back(r.Offer);
    gen_.Template().SetText(EngineTemplate);
    gen_.OnWriteString = [this](TBaseElMLGen&, std::string_view v) { out_->append(v); };
    gen_.OnLoopIteration = [records](TBaseElMLGen& g, int numb, const std::string&,
                                     const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= records;
    };
    gen_.OnMacroFound = [this](TBaseElMLGen& g, const std::string& name, const TStringParameters&,
                               std::string& result, bool&) {
        result = macros_.find(name)->second[static_cast<std::size_t>(g.LoopCounter(0))];
    };
    gen_.OnIfFound = [this](TBaseElMLGen& g, const std::string& name, const TStringParameters&,
                            bool& result) {
        result = conditions_.find(name)->second[static_cast<std::size_t>(g.LoopCounter(0))];
    };
}

CtemplateHost::CtemplateHost(int records) {
    const std::vector<Record> data = MakeRecords(records);
    tpl_ = ctemplate::Template::StringToTemplate(CtemplateTemplate, ctemplate::DO_NOT_STRIP);
    if (!tpl_)
        throw std::runtime_error("ctemplate refused the page template");
    for (const Record& r : data) {
        ctemplate::TemplateDictionary* row = dict_.AddSectionDictionary("ITEMS");
        for (int v = 0; v < ValueCount; ++v)
            row->SetValue(ValueNames[v], r.Values[v]);
        row->ShowSection(r.Offer ? "OFFER" : "REGULAR");
    }
}

} // namespace

PagePair RenderBoth(int records, int runs) {
    EngineHost ours(records);
    CtemplateHost peer(records);
    PagePair best;
    best.Ours.seconds = best.Ctemplate.seconds = 1e30;
    std::string out;
    const Renderer renderOurs = [&ours](std::string& o) { ours.Render(o); };
    const Renderer renderPeer = [&peer](std::string& o) { peer.Render(o); };
    for (int run = -1; run < runs; ++run) { // run -1 warms both up
        TimeRun(renderOurs, out, best.Ours, run >= 0);
        TimeRun(renderPeer, out, best.Ctemplate, run >= 0);
    }
    return best;
}

} // namespace zv::bench
