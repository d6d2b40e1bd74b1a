// Runs every golden case under golden/: template, scripted host, expected pages or error.
#include <filesystem>
#include <gtest/gtest.h>

#include "golden_case.h"

namespace zv::te::test {
namespace {

// Files are sorted so the order of cases stays stable, and each case name is prefixed with its
// file's stem, so equal names in different files stay apart.
std::vector<GoldenCase> AllCases() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_TE_GOLDEN_DIR))
        if (entry.path().extension() == ".cases")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<GoldenCase> cases;
    for (const auto& file : files) {
        auto more = LoadCases(file.string());
        for (auto& c : more)
            c.Name = file.stem().string() + "_" + c.Name;
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

// Gives nullopt when the section is absent, which matches a result without error, "" when the
// section is empty, and otherwise its first line with escapes decoded.
std::optional<std::string> OneLine(const GoldenCase& c, const std::string& key) {
    const auto it = c.Sections.find(key);
    if (it == c.Sections.end())
        return std::nullopt;
    return it->second.empty() ? std::string() : Unescape(it->second.front());
}

// Page sections are read from "page 1" upward, and reading stops at the first missing number.
std::vector<std::string> ExpectedPages(const GoldenCase& c) {
    std::vector<std::string> pages;
    for (int n = 1;; ++n) {
        const auto it = c.Sections.find("page " + std::to_string(n));
        if (it == c.Sections.end())
            return pages;
        pages.push_back(PageText(it->second));
    }
}

// A section that the case does not list is not checked at all.
void ExpectSection(const GoldenCase& c, const std::string& key,
                   const std::vector<std::string>& actual) {
    const auto it = c.Sections.find(key);
    if (it != c.Sections.end()) {
        EXPECT_EQ(it->second, actual) << "section " << key;
    }
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, ProducesExpectedPagesAndErrors) {
    const GoldenCase& c = GetParam();
    const GoldenResult r = RunCase(c);
    EXPECT_EQ(OneLine(c, "load-error"), r.LoadError);
    EXPECT_EQ(OneLine(c, "error"), r.Error);
    const auto pages = ExpectedPages(c);
    // Pages are checked only when the case lists some. The count is asserted first, so the loop
    // never indexes past r.Pages, and Escape makes CR and LF visible in failure output.
    if (!pages.empty()) {
        ASSERT_EQ(pages.size(), r.Pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(Escape(pages[i]), Escape(r.Pages[i])) << "page " << i + 1;
    }
    ExpectSection(c, "trace", r.Trace);
    ExpectSection(c, "pieces", r.Pieces);
    ExpectSection(c, "declarations", r.Declarations);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so every other character becomes
    // '_'.
    std::string name = info.param.Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

} // namespace
} // namespace zv::te::test
