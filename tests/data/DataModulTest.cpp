#include "TempProject.h"

#include "data/DataModul.h"
#include "data/DbErrors.h"
#include "data/Globals.h"

#include <gtest/gtest.h>

namespace {

class DataModulTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArticleFilterOn = 0;
        dm.OpenAll();
    }

    TempProject project;
    TDataModul dm;
};

TEST_F(DataModulTest, OpenAllOpensTheFiveStandingTables) {
    for (TTable* t : {dm.options, dm.ftp, dm.groups, dm.groupslook, dm.attributs})
        EXPECT_TRUE(t->Active()) << t->Name();
    for (TTable* t :
         {dm.items, dm.content, dm.dis_amount, dm.dis_weight, dm.dis_price, dm.shipping, dm.hidden})
        EXPECT_FALSE(t->Active()) << t->Name();
    EXPECT_FALSE(dm.TablePack1->Active());
    EXPECT_EQ(dm.optionsTax->AsFloat(), 19.0);
    EXPECT_EQ(dm.optionsStdcur->AsString(), "EUR");
    EXPECT_EQ(dm.optionsStartname->AsString(), "index.htm");
    EXPECT_EQ(dm.optionsMaxitems->AsInteger(), 10);
    EXPECT_EQ(dm.ftpPort->AsInteger(), 21);
}

} // namespace
