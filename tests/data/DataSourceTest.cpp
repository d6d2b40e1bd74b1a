// Data sources pass a table's events on to the links of their controls.
#include "TempProject.h"

#include "data/DataSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A link that writes down what reaches it.
class TRecordingLink : public TDataLink {
public:
    std::vector<std::string> Seen;

protected:
    void ActiveChanged() override { Seen.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { Seen.push_back("changed"); }
    void DataSetScrolled() override { Seen.push_back("scrolled"); }
    void RecordChanged() override { Seen.push_back("record"); }
    void EditingChanged() override { Seen.push_back("editing"); }
};

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        project.exec("groups.db", "INSERT INTO groups (Id, Parent, Name) VALUES (1, -1, 'A'), "
                                  "(2, -1, 'B')");
        for (TTable* t : {&groups, &other}) {
            t->SetDatabaseName(project.dataDir());
            t->SetTableName("groups");
        }
    }

    TempProject project;
    TTable groups{"groups"};
    TTable other{"other"};
    TDataSource source{"groupssc"};
    TRecordingLink link;
};

TEST_F(DataSourceTest, ALinkSeesOpeningMovesEditsAndClosing) {
    source.SetDataSet(&groups);
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    groups.Open();
    EXPECT_TRUE(link.Active());
    groups.Next();
    groups.Edit();
    groups.FieldByName("Name").SetAsString("B2");
    groups.Post();
    groups.Close();
    const std::vector<std::string> expected = {"active",  "scrolled", "editing", "record",
                                               "editing", "changed",  "inactive"};
    EXPECT_EQ(link.Seen, expected);
    EXPECT_EQ(link.DataSet(), &groups);
}

TEST_F(DataSourceTest, ExchangingTheTableOrTheSourceTellsTheLink) {
    groups.Open();
    other.Open();
    source.SetDataSet(&groups);
    link.SetDataSource(&source);
    source.SetDataSet(&other); // open to open: a change of contents
    source.SetDataSet(nullptr);
    EXPECT_EQ(link.Seen, (std::vector<std::string>{"active", "changed", "inactive"}));
    EXPECT_EQ(source.State(), TDataSetState::dsInactive);

    link.Seen.clear();
    {
        TDataSource passing;
        passing.SetDataSet(&groups);
        link.SetDataSource(&passing);
    } // a source that goes away leaves its links without a source
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_EQ(link.Seen, (std::vector<std::string>{"active", "inactive"}));
    groups.Next(); // nothing reaches the link any more
    EXPECT_EQ(link.Seen.size(), 2u);
}

TEST_F(DataSourceTest, EventsHeldBackWhileControlsAreOffArriveAsOneChange) {
    groups.Open();
    source.SetDataSet(&groups);
    link.SetDataSource(&source);
    link.Seen.clear();
    groups.DisableControls();
    groups.Next();
    groups.First();
    EXPECT_TRUE(link.Seen.empty());
    groups.EnableControls();
    EXPECT_EQ(link.Seen, std::vector<std::string>{"changed"});
}

} // namespace
