#include "MainWindowFixture.h"

#include "shell/messages/MessageTable.h"

#include <filesystem>

TEST_F(TMainWindowTest, NoToTheExitQuestionChangesNothing) {
    Choose("JfMenuItem17");
    QPointer<QWidget> page = HauptForm->CurrentPage();
    bool backupMade = false;
    HauptForm->OnDailyBackup = [&] { backupMade = true; };
    Answers->Answers = {false};
    Choose("JfMenuItem12");
    ASSERT_EQ(Answers->Shown.size(), 1u);
    EXPECT_EQ(Answers->Shown[0].Kind, TBoxKind::Confirmation);
    EXPECT_EQ(Answers->Shown[0].Text, HauptForm->lang.MessageAt(19));
    EXPECT_TRUE(HauptForm->isVisible());
    EXPECT_EQ(HauptForm->CurrentPage(), page.data());
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(backupMade);
}

TEST_F(TMainWindowTest, YesClosesTheWindowWithoutErrors) {
    Answers->Answers = {true};
    EXPECT_TRUE(HauptForm->close());
    EXPECT_FALSE(HauptForm->isVisible());
    ASSERT_EQ(Answers->Shown.size(), 1u);
}

// A project whose data folder is missing: the error is shown, the window opens without a page.
class TMissingDataTest : public TMainWindowTest {
protected:
    void SetUp() override {
        std::filesystem::remove_all(Folder.DataDir());
        TMainWindowTest::SetUp();
    }
};

TEST_F(TMissingDataTest, WindowOpensWithoutAPageAfterShowingTheError) {
    ASSERT_EQ(Answers->Shown.size(), 1u);
    EXPECT_EQ(Answers->Shown[0].Kind, TBoxKind::Error);
    EXPECT_EQ(HauptForm->CurrentPage(), nullptr);
    EXPECT_TRUE(HauptForm->isVisible());
    Choose("JfMenuItem17");
    EXPECT_EQ(HauptForm->CurrentPage(), nullptr) << "editing pages wait for a page";
    Choose("JfMenuItem34");
    EXPECT_EQ(HauptForm->CurrentPageName(), "StartForm");
    Answers->Answers = {true};
    EXPECT_TRUE(HauptForm->close());
}
