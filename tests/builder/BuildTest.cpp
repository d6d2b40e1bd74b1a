// Whole builds of small projects, compared file by file.
#include "BuildProject.h"

#include "builder/BuildState.h"
#include "template_engine/engine_error.h"

#include <gtest/gtest.h>

namespace {

const std::string kList = "<repeat name=multiitems>\n"
                          "<macro name=itemsName/> <macro name=itemsPrice_one/>\n"
                          "</repeat name=multiitems>\n"
                          "<repeat name=pagecounter>\n"
                          "<if name=curpage>[<macro name=counter/>]<else name=curpage/>"
                          "<macro name=counter/></if name=curpage>;\n"
                          "</repeat name=pagecounter>\n";

// Two named groups with articles (one holds an article only through its Group2), a named group
// without articles and an unnamed group with one.
class BuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        P.AddGroup(1, -1, "Tische", 1);
        P.AddGroup(2, -1, "Leer", 2);
        P.AddGroup(3, -1, "", 3);
        P.AddGroup(4, 1, "Lampen", 4);
        P.AddItem(10, "Birke", 1, 0, 0, 12.5);
        P.AddItem(11, "Ahorn", 1, 0, 0, 3);
        P.AddItem(12, "Eiche", 1, 0, 4, 7);
        P.AddItem(13, "Ohne", 3);
        P.Option("Maxitems = 2, Startname = 'index.htm'");
    }

    TBuildProject P;
};

TEST_F(BuildTest, GroupFoldersListPagesAndArticlePages) {
    P.Template("itemsna.htm", kList);
    P.Template("itemspr.htm", kList);
    P.Template("items.htm", "<repeat name=singleitems>\n<macro name=itemsName/> in "
                            "<macro name=groupsName/>\n</repeat name=singleitems>\n");
    P.Template("index.htm", "Start\n");
    P.Template("css/shop.css", "body{}\n");
    P.Template("images/logo.gif", "GIF-bytes");
    P.Template("LIESMICH", "text");
    P.Template("pages/Items.htm", "<macro name=pageindex/>\n");

    TBuildResult result = P.Build();
    ASSERT_EQ(result.End, TBuildEnd::Finished);
    EXPECT_EQ(P.Files(), (std::vector<std::string>{
                             "LIESMICH", "css/shop.css", "groups/g_1/items10.htm",
                             "groups/g_1/items11.htm", "groups/g_1/items12.htm",
                             "groups/g_1/itemsna1.htm", "groups/g_1/itemsna2.htm",
                             "groups/g_1/itemspr1.htm", "groups/g_1/itemspr2.htm",
                             "groups/g_4/items12.htm", "groups/g_4/itemsna1.htm",
                             "groups/g_4/itemspr1.htm", "images/logo.gif", "index.htm",
                             "pages/Items.htm"}));
    EXPECT_TRUE(std::filesystem::is_directory(P.Out() + "groups/g_4/images"));
    EXPECT_FALSE(std::filesystem::exists(P.Out() + "groups/g_2"));
    EXPECT_FALSE(std::filesystem::exists(P.Out() + "groups/g_3"));

    EXPECT_EQ(P.Read("groups/g_1/itemsna1.htm"), Lines({"Ahorn 3.00", "Birke 12.50", "[1];", "2;"}));
    EXPECT_EQ(P.Read("groups/g_1/itemsna2.htm"), Lines({"Eiche 7.00", "1;", "[2];"}));
    EXPECT_EQ(P.Read("groups/g_1/itemspr1.htm"), Lines({"Ahorn 3.00", "Eiche 7.00", "[1];", "2;"}));
    EXPECT_EQ(P.Read("groups/g_1/itemspr2.htm"), Lines({"Birke 12.50", "1;", "[2];"}));
    EXPECT_EQ(P.Read("groups/g_4/itemsna1.htm"), Lines({"Eiche 7.00", "[1];"}));
    EXPECT_EQ(P.Read("groups/g_1/items12.htm"), Lines({"Eiche in Tische"}));
    EXPECT_EQ(P.Read("groups/g_4/items12.htm"), Lines({"Eiche in Lampen"}));
    EXPECT_EQ(P.Read("css/shop.css"), Lines({"body{}"}));
    EXPECT_EQ(P.Read("images/logo.gif"), "GIF-bytes");
    EXPECT_EQ(P.Read("pages/Items.htm"), Lines({"1"}));
    EXPECT_EQ(result.Log, (std::vector<std::string>{"LIESMICH", "css/shop.css",
                                                    "images/logo.gif", "index.htm", "items.htm",
                                                    "itemsna.htm", "itemspr.htm",
                                                    "pages/Items.htm"}));
    // 4 groups; list pages of the groups with an Id (2 + 1 + 1); 4 articles; 8 entries less 3.
    EXPECT_EQ(result.ProgressMaximum, 4 + 4 + 4 + 8 - 3);
    EXPECT_EQ(result.ProgressPosition, result.ProgressMaximum);
}

} // namespace
