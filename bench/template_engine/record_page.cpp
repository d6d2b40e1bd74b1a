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

// Best of five timed runs after one warm-up run; `render` fills `out` from empty.
PageTiming BestOf(const std::function<void(std::string& out)>& render) {
    PageTiming best;
    best.seconds = 1e30;
    std::string out;
    for (int run = -1; run < 5; ++run) {
        out.clear();
        const auto start = Clock::now();
        render(out);
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (run >= 0 && s < best.seconds)
            best.seconds = s;
    }
    best.output = out;
    return best;
}

} // namespace

PageTiming RenderWithEngine(int records) {
    using namespace zv::te;
    const std::vector<Record> data = MakeRecords(records);
    // The host's answers: per name, the value of every record.
    std::unordered_map<std::string, std::vector<std::string>> macros;
    std::unordered_map<std::string, std::vector<bool>> conditions;
    for (int v = 0; v < ValueCount; ++v) {
        auto& column = macros[ValueNames[v]];
        for (const Record& r : data)
            column.push_back(r.Values[v]);
    }
    for (const Record& r : data)
        conditions[ConditionName].push_back(r.Offer);

    TElMLGen gen;
    gen.Template().SetText(EngineTemplate);
    std::string* out = nullptr;
    gen.OnWriteString = [&out](TBaseElMLGen&, std::string_view v) { out->append(v); };
    gen.OnLoopIteration = [records](TBaseElMLGen& g, int numb, const std::string&,
                                    const TStringParameters&, bool& done) {
        done = g.LoopCounter(numb) >= records;
    };
    gen.OnMacroFound = [&macros](TBaseElMLGen& g, const std::string& name,
                                 const TStringParameters&, std::string& result, bool&) {
        result = macros.find(name)->second[static_cast<std::size_t>(g.LoopCounter(0))];
    };
    gen.OnIfFound = [&conditions](TBaseElMLGen& g, const std::string& name,
                                  const TStringParameters&, bool& result) {
        result = conditions.find(name)->second[static_cast<std::size_t>(g.LoopCounter(0))];
    };
    return BestOf([&](std::string& o) {
        out = &o;
        gen.Execute();
    });
}

PageTiming RenderWithCtemplate(int records) {
    const std::vector<Record> data = MakeRecords(records);
    ctemplate::Template* tpl =
        ctemplate::Template::StringToTemplate(CtemplateTemplate, ctemplate::DO_NOT_STRIP);
    if (!tpl)
        throw std::runtime_error("ctemplate refused the page template");
    ctemplate::TemplateDictionary dict("page");
    for (const Record& r : data) {
        ctemplate::TemplateDictionary* row = dict.AddSectionDictionary("ITEMS");
        for (int v = 0; v < ValueCount; ++v)
            row->SetValue(ValueNames[v], r.Values[v]);
        row->ShowSection(r.Offer ? "OFFER" : "REGULAR");
    }
    PageTiming t = BestOf([&](std::string& o) {
        if (!tpl->Expand(&o, &dict))
            throw std::runtime_error("ctemplate failed to expand the page");
    });
    delete tpl;
    return t;
}

} // namespace zv::bench
