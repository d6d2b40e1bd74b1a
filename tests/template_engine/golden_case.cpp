/*
 * Reads golden case files into GoldenCase records and runs each case against a fresh engine.
 * ScriptedHost turns the host directives into name-keyed maps, and the engine handlers it installs
 * look them up, steer loops and page breaks, and append every event, page and written piece to one
 * GoldenResult. RunCase keeps a fixed order: handlers are bound first, then directives are
 * applied, then the template is assigned, so custom words and the tag prefix already hold while
 * the declarations pass runs. Escape and Unescape convert between the case files' text form and
 * raw bytes.
 */
#include "golden_case.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "template_engine/ml_gen.h"

namespace zv::te::test {

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    // Binary mode splits lines at LF only, and any CR stays in the line.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The text of a directive after its first `count` words.
std::string RestAfter(const std::string& line, int count) {
    std::size_t i = 0;
    for (int n = 0; n < count; ++n) {
        i = line.find_first_not_of(' ', i);
        i = line.find(' ', i);
        if (i == std::string::npos)
            return "";
    }
    return Unescape(line.substr(i + 1));
}

std::string ParamsText(const TStringParameters& params) {
    // Each record becomes " name=value" with a leading blank, so empty parameters give "".
    std::string s;
    for (const auto& r : params.Records())
        s += " " + Escape(r.Name) + "=" + Escape(r.Value);
    return s;
}

// The scripted host: answers the engine from the directives of a case and records events.
class ScriptedHost {
public:
    // Handlers are bound in the constructor and capture this, so the host must outlive every run
    // of the engine.
    ScriptedHost(TElMLGen& gen, GoldenResult& out) : gen_(gen), out_(out) { Bind(); }
    void Apply(const std::string& directive);

private:
    void Bind();
    void OnLoop(TBaseElMLGen& g, int numb, const std::string& name, const TStringParameters& p,
                bool& done);

    TElMLGen& gen_;
    GoldenResult& out_;
    // Maps keyed by macro, condition or loop name; a later directive for the same name overwrites
    // the earlier one.
    std::map<std::string, std::string> macros_, rawMacros_;
    std::map<std::string, bool> conditions_;
    std::map<std::string, int> loopLimits_, breakAt_, breakOnPage_, twiceOnPage_, truePage_;
    std::vector<std::string> throwing_, changeTemplate_;
};

void ScriptedHost::Apply(const std::string& d) {
    const auto w = Words(d);
    if (w.empty())
        return;
    const std::string& kind = w[0];
    // arg is "" when the directive has no second word.
    const std::string arg = w.size() > 1 ? w[1] : "";
    if (kind == "macro")
        macros_[arg] = RestAfter(d, 2);
    else if (kind == "macro-untranslated")
        rawMacros_[arg] = RestAfter(d, 2);
    else if (kind == "if")
        conditions_[arg] = w.size() > 2 && w[2] == "true";
    else if (kind == "loop")
        loopLimits_[arg] = std::stoi(w.at(2));
    else if (kind == "break")
        breakAt_[arg] = std::stoi(w.at(2));
    else if (kind == "break-page")
        breakOnPage_[arg] = std::stoi(w.at(2));
    else if (kind == "break-twice")
        twiceOnPage_[arg] = std::stoi(w.at(2));
    else if (kind == "if-page")
        truePage_[arg] = std::stoi(w.at(2));
    else if (kind == "throw")
        throwing_.push_back(arg);
    else if (kind == "change-template")
        changeTemplate_.push_back(arg);
    else if (kind == "custom")
        gen_.CustomTagNames().Add(Unescape(arg));
    else if (kind == "prefix")
        gen_.SetTagPrefix(Unescape(arg));
    else
        throw std::runtime_error("unknown host directive: " + d);
}

template <typename C> bool Holds(const C& c, const std::string& v) {
    return std::find(c.begin(), c.end(), v) != c.end();
}

void ScriptedHost::Bind() {
    gen_.OnBeforeExecute = [this](TBaseElMLGen&) { out_.Trace.push_back("before"); };
    gen_.OnAfterExecute = [this](TBaseElMLGen&) { out_.Trace.push_back("after"); };
    gen_.OnPageBegin = [this](TBaseElMLGen&, int n) {
        out_.Trace.push_back("begin " + std::to_string(n));
        out_.Pages.emplace_back();
    };
    gen_.OnPageEnd = [this](TBaseElMLGen&, int n) {
        out_.Trace.push_back("end " + std::to_string(n));
    };
    gen_.OnWriteString = [this](TBaseElMLGen&, std::string_view v) {
        out_.Pages.back() += v;
        out_.Pieces.push_back(Escape(std::string(v)));
    };
    gen_.OnMacroFound = [this](TBaseElMLGen& g, const std::string& name, const TStringParameters& p,
                               std::string& result, bool& useTable) {
        out_.Trace.push_back("macro " + Escape(name) + ParamsText(p));
        // A failing macro throws before it changes the template or sets a result.
        if (Holds(throwing_, name))
            throw std::runtime_error("host failure");
        if (Holds(changeTemplate_, name))
            g.Template().Add("x");
        if (macros_.count(name))
            result = macros_[name];
        // When both macro directives name the same macro, the untranslated value wins, and
        // useTable is switched off for it.
        if (rawMacros_.count(name)) {
            result = rawMacros_[name];
            useTable = false;
        }
    };
    gen_.OnIfFound = [this](TBaseElMLGen&, const std::string& name, const TStringParameters& p,
                            bool& result) {
        out_.Trace.push_back("if " + Escape(name) + ParamsText(p));
        if (conditions_.count(name))
            result = conditions_[name];
        // if-page is checked after if, so it overrides if for the same name.
        if (truePage_.count(name))
            result = gen_.PageNumber() == truePage_[name];
    };
    gen_.OnTagFound = [this](TBaseElMLGen&, std::string_view tag, bool closed,
                             const TStringParameters& p) {
        out_.Trace.push_back("tag " + Escape(std::string(tag)) + (closed ? " closed" : " open") +
                             ParamsText(p));
    };
    gen_.OnLoopIteration = [this](TBaseElMLGen& g, int numb, const std::string& name,
                                  const TStringParameters& p,
                                  bool& done) { OnLoop(g, numb, name, p, done); };
}

void ScriptedHost::OnLoop(TBaseElMLGen& g, int numb, const std::string& name,
                          const TStringParameters&, bool& done) {
    const int counter = g.LoopCounter(numb);
    const int page = g.LoopPageCounter(numb);
    // The trace records done as the engine passed it in: "end" when it arrives true, "entry"
    // otherwise.
    out_.Trace.push_back("loop " + std::to_string(numb) + " " + name + (done ? " end" : " entry") +
                         " counter=" + std::to_string(counter) + " page=" + std::to_string(page));
    if (loopLimits_.count(name))
        done = counter >= loopLimits_[name];
    const bool twice = twiceOnPage_.count(name) && g.PageNumber() == twiceOnPage_[name];
    const bool wantBreak = (breakAt_.count(name) && page == breakAt_[name]) ||
                           (breakOnPage_.count(name) && g.PageNumber() == breakOnPage_[name]);
    // A loop that is done never requests a break. break-twice calls NewPage a second time straight
    // after the first.
    if (!done && (wantBreak || twice)) {
        try {
            g.NewPage();
            out_.Trace.push_back("newpage");
            if (twice)
                g.NewPage();
        } catch (const EngineError& e) {
            // A refused NewPage is recorded in the trace instead of ending the run. If the second
            // call of break-twice is refused, "newpage" is already in the trace before the
            // refusal.
            out_.Trace.push_back(std::string("newpage refused: ") + e.what());
        }
    }
}

void DumpDeclarations(const TElMLGen& gen, std::vector<std::string>& out) {
    const auto& params = gen.TemplateParams();
    for (const auto& r : params.Records())
        out.push_back("param " + Escape(r.Name) + "=" + Escape(r.Value));
    const auto& tables = gen.TranslationTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const auto& t = tables.Items(i);
        // The default table is marked after its name, and its pairs follow it, one line per pair.
        out.push_back("table " + Escape(t.Name) + (tables.DefaultIndex() == i ? " default" : ""));
        for (const auto& r : t.Params.Records())
            out.push_back("pair " + Escape(r.Name) + "=>" + Escape(r.Value));
    }
    for (const auto& line : gen.CodeLines().Lines())
        out.push_back("code " + Escape(line));
}

} // namespace

std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end of the text has nothing after it to escape, so it is copied
        // as is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 't')
            out += '\t';
        else if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x' && i + 2 < s.size() + 0) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

std::string Escape(const std::string& s) {
    // Every backslash is doubled, so Unescape restores the exact text; other bytes, including
    // control bytes, are left raw.
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string PageText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        // A line ending in \z joins the next line with no CR LF between them, so "ab\z"
        // contributes just "ab". A line ending in \\z ends in an escaped backslash followed by z,
        // so it is an ordinary line.
        if (line.size() >= 2 && line.ends_with("\\z") && !line.ends_with("\\\\z")) {
            text += Unescape(line.substr(0, line.size() - 2));
            continue;
        }
        text += Unescape(line) + "\r\n";
    }
    return text;
}

std::vector<GoldenCase> LoadCases(const std::string& path) {
    std::vector<GoldenCase> cases;
    std::vector<std::string>* section = nullptr;
    // Lines before the first "###" line belong to no section and are skipped.
    for (const auto& line : ReadLines(path)) {
        if (line.starts_with("###")) {
            cases.emplace_back();
            // The name is the first word after "###"; at throws if there is none.
            cases.back().Name = Words(line.substr(3)).at(0);
            section = nullptr;
        } else if (line.starts_with("@@ ")) {
            const std::string key = line.substr(3);
            // Naming a section again continues the same list.
            section = key == "template" ? &cases.back().Template
                      : key == "host"   ? &cases.back().Host
                                        : &cases.back().Sections[key];
        } else if (section) {
            // Only template lines are decoded here; the other sections are decoded where they are
            // compared.
            section->push_back(section == &cases.back().Template ? Unescape(line) : line);
        }
    }
    return cases;
}

GoldenResult RunCase(const GoldenCase& c) {
    GoldenResult result;
    TElMLGen gen;
    ScriptedHost host(gen, result);
    // Directives are applied before the template is assigned, so custom words and the prefix
    // already hold during the declarations pass.
    for (const auto& d : c.Host)
        host.Apply(d);
    try {
        gen.Template().Assign(c.Template);
    } catch (const std::exception& e) {
        // The declarations pass throws from Assign; its message becomes the load error.
        result.LoadError = e.what();
    }
    // Declarations are dumped even after a load error, so a case can check how far the pass got.
    DumpDeclarations(gen, result.Declarations);
    if (result.LoadError)
        return result;
    try {
        gen.Execute();
    } catch (const std::exception& e) {
        result.Error = e.what();
    }
    return result;
}

} // namespace zv::te::test
