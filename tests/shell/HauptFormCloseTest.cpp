#include "MainWindowFixture.h"

#include "data/Globals.h"
#include "shell/messages/MessageTable.h"

#include <QEvent>
#include <filesystem>
#include <stdexcept>

// "Beenden" posts the pending edits first; No to message 19 then leaves the window, its page and
// the open tables as they were, and makes no backup.
TEST_F(TMainWindowTest, NoToTheExitQuestionChangesNothing) {
    Choose("JfMenuItem17");
    QPointer<QWidget> page = HauptForm->CurrentPage();
    DataModul->options->Edit();
    DataModul->optionsCompany->SetAsString("Beispiel GmbH");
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
    EXPECT_EQ(DataModul->options->State(), TDataSetState::dsBrowse);
    DataModul->options->Refresh();
    EXPECT_EQ(DataModul->optionsCompany->AsString(), "Beispiel GmbH");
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

namespace {

// Records whether the tables were still open when a page was hidden.
class THideWatch : public QObject {
public:
    bool HiddenWithOpenTables = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            HiddenWithOpenTables = DataModul->options->Active();
        return false;
    }
};

// Stores the automatic-backup flag in the project copy before the window opens it.
void StoreBackupFlag(bool on) {
    DataModul->OpenAll();
    DataModul->options->Edit();
    DataModul->optionsBackup->SetAsBoolean(on);
    DataModul->options->Post();
    DataModul->CloseAll();
}

} // namespace

// With the flag stored in the project, the tick shows it and a confirmed exit makes the daily
// backup after the tables were posted and closed; the groups page hides while they are open.
class TAutomaticBackupTest : public TMainWindowTest {
protected:
    void SetUp() override {
        Answers = &InstallAnsweringServices();
        DataModul = new TDataModul;
    }

    void OpenWithBackupFlag(bool on) {
        ProjectDir = Folder.Path() + "projekt/";
        StoreBackupFlag(on);
        new THauptForm(Folder.Path());
        HauptForm->show();
    }
};

TEST_F(TAutomaticBackupTest, ConfirmedExitBacksUpAfterClosingTheTables) {
    OpenWithBackupFlag(true);
    EXPECT_TRUE(HauptForm->MenuItem("JfMenuItem30")->isChecked());
    Choose("JfMenuItem17");
    THideWatch watch;
    HauptForm->CurrentPage()->installEventFilter(&watch);
    int backups = 0;
    bool tablesClosedAtBackup = false;
    HauptForm->OnDailyBackup = [&] {
        ++backups;
        tablesClosedAtBackup = !DataModul->options->Active();
    };
    Answers->Answers = {true};
    EXPECT_TRUE(HauptForm->close());
    EXPECT_TRUE(watch.HiddenWithOpenTables);
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(tablesClosedAtBackup);
    EXPECT_FALSE(DataModul->options->Active());
    EXPECT_EQ(Answers->Shown.size(), 1u) << "no error on the way out";
}

TEST_F(TAutomaticBackupTest, ExitWithoutTheFlagMakesNoBackup) {
    OpenWithBackupFlag(false);
    EXPECT_FALSE(HauptForm->MenuItem("JfMenuItem30")->isChecked());
    int backups = 0;
    HauptForm->OnDailyBackup = [&] { ++backups; };
    Answers->Answers = {true};
    EXPECT_TRUE(HauptForm->close());
    EXPECT_EQ(backups, 0);
}

// A daily backup that fails ends the close request: the error is shown and the window stays.
TEST_F(TAutomaticBackupTest, FailedDailyBackupKeepsTheWindowOpen) {
    OpenWithBackupFlag(true);
    HauptForm->OnDailyBackup = [] { throw std::runtime_error("Das Backup ist fehlgeschlagen."); };
    Answers->Answers = {true};
    EXPECT_FALSE(HauptForm->close());
    EXPECT_TRUE(HauptForm->isVisible());
    ASSERT_EQ(Answers->Shown.size(), 2u);
    EXPECT_EQ(Answers->Shown[1].Kind, TBoxKind::Error);
    EXPECT_EQ(Answers->Shown[1].Text, "Das Backup ist fehlgeschlagen.");
    EXPECT_EQ(HauptForm->CurrentPageName(), "StartForm");
}
