#pragma once
// Golden cases of the template engine: each case holds a template, the scripted answers of a
// host, and the expected pages, event trace, declarations or exact error text.
//
// A .cases file holds cases "### name", each with sections "@@ template", "@@ host",
// "@@ page N" (the page's lines, each ending in CR LF), "@@ error" / "@@ load-error" (the exact
// message of Execute / of loading the template), "@@ trace" (events), "@@ pieces" (each written
// piece) and "@@ declarations" (what the declarations pass built). Template and page lines take
// the escapes \t \r \n \\ \xHH. Host directives: "macro NAME VALUE",
// "macro-untranslated NAME VALUE", "if NAME true|false", "if-page NAME P" (true on page P only),
// "loop NAME N" (done once the counter reaches N), "break NAME K" (NewPage when the page counter
// is K), "break-page NAME P" (NewPage on page P), "break-twice NAME P" (NewPage twice on page
// P), "throw NAME" (the macro fails), "change-template NAME" (the macro edits the template),
// "custom WORD", "prefix P".
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zv::te::test {

struct GoldenCase {
    std::string Name;
    std::vector<std::string> Template;                        // lines, escapes decoded
    std::vector<std::string> Host;                            // host directives
    std::map<std::string, std::vector<std::string>> Sections; // other sections, raw lines
};

/// Test names show the case name instead of the object's bytes.
inline void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.Name;
}

/// Reads every "### name" case of a .cases file. Sections start with "@@ <section>"; every
/// line up to the next "@@" or "###" line belongs to the section.
std::vector<GoldenCase> LoadCases(const std::string& path);

/// What a run produced, in the textual form the case files use.
struct GoldenResult {
    std::vector<std::string> Pages;  // text of each page, exactly
    std::vector<std::string> Trace;  // events
    std::vector<std::string> Pieces; // each written piece, escaped
    std::vector<std::string> Declarations;
    std::optional<std::string> LoadError;
    std::optional<std::string> Error;
};

GoldenResult RunCase(const GoldenCase& c);

/// Escapes: \t \r \n \\ \xHH; Unescape of a line ending in "\z" drops the line break after it.
std::string Unescape(const std::string& s);
std::string Escape(const std::string& s);

/// The expected text of a page section: the lines joined, each followed by CR LF.
std::string PageText(const std::vector<std::string>& lines);

} // namespace zv::te::test
