// Parameter lists, translation tables and the line list.
#include <gtest/gtest.h>

#include "template_engine/engine_error.h"
#include "template_engine/string_list.h"
#include "template_engine/string_parameters.h"
#include "template_engine/translation_tables.h"

namespace zv::te {
namespace {

template <typename F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

TEST(TStringParameters, AddAppendsToAnExistingName) {
    TStringParameters p;
    EXPECT_EQ(0, p.Add("a", "x"));
    EXPECT_EQ(1, p.Add("b", "y"));
    EXPECT_EQ(0, p.Add("a", "z"));
    EXPECT_EQ(2, p.Count());
    EXPECT_EQ("xz", p.Values("a"));
    EXPECT_EQ(-1, p.IndexOf("A"));
    EXPECT_EQ("Can not find ValueName \"c\"", ErrorOf([&] { p.Values("c"); }));
}

TEST(TStringParameters, AssignKeepsRepeatedNamesAndAssignToWritesLines) {
    TStringParameters parsed;
    parsed.Append("name", "title");
    parsed.Append("name", "other");
    parsed.Append("x", "");
    TStringParameters copy;
    copy.Add("old", "1");
    copy.Assign(parsed);
    ASSERT_EQ(3, copy.Count());
    EXPECT_EQ("title", copy.Values("name"));
    EXPECT_EQ("name", copy.Names(1));

    TStringList lines{"stale", "lines", "here", "and", "more"};
    copy.AssignTo(lines);
    EXPECT_EQ((std::vector<std::string>{"name=title", "name=other", "x="}), lines.Lines());
}

TTranslationTable Table(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    TTranslationTable t;
    for (const auto& [from, to] : pairs)
        t.Params.Add(from, to);
    return t;
}

TEST(TTranslationTable, TranslatesInTableOrderWithoutRescanning) {
    EXPECT_EQ("a&lt;&amp;b", Table({{"&", "&amp;"}, {"<", "&lt;"}}).Translate("a<&b"));
    EXPECT_EQ("1b", Table({{"a", "1"}, {"ab", "2"}}).Translate("ab"));
    EXPECT_EQ("2", Table({{"ab", "2"}, {"a", "1"}}).Translate("ab"));
    EXPECT_EQ("a", Table({{"ab", "2"}}).Translate("a"));
    EXPECT_EQ("ba", Table({{"a", "b"}, {"b", "a"}}).Translate("ab"));
    EXPECT_EQ("text", Table({}).Translate("text"));
    EXPECT_EQ("", Table({{"a", "b"}}).Translate(""));
    EXPECT_EQ("ab", Table({{"", "x"}}).Translate("ab"));
}

TEST(TTranslationTables, NamesAreUniqueAndDefaultIndexIsChecked) {
    TTranslationTables tables;
    EXPECT_EQ("Can not set default Translation Table. Index out of range.",
              ErrorOf([&] { tables.SetDefaultIndex(0); }));
    tables.SetDefaultIndex(-1);
    tables.Add("html").Params.Add("&", "&amp;");
    EXPECT_EQ("Duplicate translation table name.", ErrorOf([&] { tables.Add("html"); }));
    EXPECT_EQ(1, tables.Count());
    tables.SetDefaultIndex(0);
    EXPECT_EQ("Can not set default Translation Table. Index out of range.",
              ErrorOf([&] { tables.SetDefaultIndex(1); }));
    EXPECT_EQ(0, tables.DefaultIndex());

    TTranslationTables copy;
    copy.Assign(tables);
    EXPECT_EQ(0, copy.DefaultIndex());
    EXPECT_EQ("html", copy.Items(0).Name);
    EXPECT_EQ("&amp;", copy.Items(0).Params.Values("&"));

    tables.Clear();
    EXPECT_EQ(-1, tables.DefaultIndex());
    EXPECT_EQ(0, tables.Count());
}

TEST(TStringList, SplitsTextAndReportsEachChange) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.SetText("a\r\nb\nc\rd\n\re");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "", "e"}), list.Lines());
    EXPECT_EQ(1, changes);
    list.SetText(std::string("x\0y\r\n", 5));
    EXPECT_EQ(std::string("x\0y\r\n", 5), list.Text());
    list.BeginUpdate();
    list.Add("1");
    list.Add("2");
    list.EndUpdate();
    EXPECT_EQ(3, changes);
    list.Clear();
    list.Clear(); // an empty list does not change
    EXPECT_EQ(4, changes);
    list.Add("Foo");
    EXPECT_EQ(0, list.IndexOf("fOO"));
    EXPECT_EQ(-1, list.IndexOf("Fo"));
}

} // namespace
} // namespace zv::te
