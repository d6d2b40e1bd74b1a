#include "data/LocalSql.h"
#include "TempProject.h"
#include "data/Query.h"

#include "data/DbErrors.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalSql, TheProgramsStatementsRunWithTheIdBound) {
    TLocalStatement s = RecognizeLocalSql("SELECT MAX(ID) AS mvalue FROM dispatchweight");
    EXPECT_EQ(s.table, "dispatchweight");
    EXPECT_TRUE(s.returnsRows);
    EXPECT_TRUE(s.values.empty());
    s = RecognizeLocalSql("UPDATE items SET group2 = NULL WHERE group2 = -12");
    EXPECT_EQ(s.table, "items");
    EXPECT_EQ(s.values, (std::vector<std::int64_t>{-12}));
    EXPECT_EQ(s.sql.find("-12"), std::string::npos);
    s = RecognizeLocalSql("DELETE FROM items WHERE parent = 7");
    EXPECT_FALSE(s.returnsRows);
    s = RecognizeLocalSql(
        "SELECT parent,group1,group2 FROM items WHERE parent = 3 OR group1 = 3 OR group2 = 3");
    EXPECT_EQ(s.values, (std::vector<std::int64_t>{3, 3, 3}));
}

TEST(LocalSql, AnyOtherTextIsRefused) {
    for (const char* text : {
             "DELETE FROM items WHERE parent = 7 OR 1 = 1",
             "DELETE FROM items WHERE parent = ",
             "DELETE FROM items WHERE parent = 7; DROP TABLE groups",
             "SELECT MAX(ID) AS mvalue FROM options",
             "SELECT MAX(ID) AS mvalue FROM items WHERE 1",
             "UPDATE items SET group1 = NULL WHERE group2 = 7",
             "UPDATE items SET name = NULL WHERE group1 = 7",
             "SELECT parent,group1,group2 FROM items WHERE parent = 3 OR group1 = 4 OR group2 = 3",
             "DELETE FROM items WHERE parent = 99999999999999999999",
         })
        EXPECT_THROW(RecognizeLocalSql(text), EDatabaseError) << text;
}

} // namespace

namespace {

TEST(LocalSqlQuery, RunsOnTheTableFilesOfItsFolder) {
    TempProject project;
    project.exec("items.db", "INSERT INTO items (Id, Parent, Group1) VALUES (1, 3, NULL), "
                             "(2, 5, 3), (3, 5, NULL), (4, 6, NULL)");
    TQuery query("Query");
    query.SetDatabaseName(project.dataDir());
    query.SQL = "SELECT parent,group1,group2 FROM items WHERE parent = 3 OR group1 = 3 OR "
                "group2 = 3";
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("PARENT").AsInteger(), 3);
    query.SQL = "SELECT MAX(ID) AS mvalue FROM hidden";
    query.Open();
    EXPECT_TRUE(query.FieldByName("mvalue").IsNull());
    EXPECT_EQ(query.FieldByName("mvalue").AsInteger(), 0);
    EXPECT_THROW(query.ExecSQL(), EDatabaseError); // a statement with rows is opened
    EXPECT_FALSE(query.Active());
    query.SQL = "DELETE FROM items WHERE parent = 5";
    query.ExecSQL();
    query.SQL = "SELECT MAX(ID) AS mvalue FROM items";
    query.Open();
    EXPECT_EQ(query.FieldByName("mvalue").AsInteger(), 4);
    query.Close();
    EXPECT_THROW(query.FieldByName("mvalue"), EDatabaseError);
}

} // namespace
