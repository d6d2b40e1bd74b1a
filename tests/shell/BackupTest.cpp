#include "shell/Backup.h"
#include "DataState.h"
#include "ProgramFolder.h"
#include "TestServices.h"
#include "ZipTools.h"
#include "data/DataModul.h"
#include "data/Globals.h"
#include "shell/DataFolderSwap.h"
#include "shell/messages/MessageTable.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A project copy with its tables open, as the main window keeps them, and the backup work over
// it; message boxes are answered by the test.
class TBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Answers = &InstallAnsweringServices();
        ProjectDir = Folder.Path() + "projekt/";
        DataModul = new TDataModul;
        DataModul->OpenAll();
    }
    void TearDown() override {
        DataModul->CloseAll();
        delete DataModul;
        DataModul = nullptr;
        SetServices(nullptr);
    }

    std::string DataDir() const { return Folder.DataDir(); }
    std::string Archive(const std::string& name) const { return Folder.Path() + name; }

    std::set<std::string> FilesOfDataFolder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(DataDir()))
            if (entry.is_regular_file())
                names.insert(entry.path().filename().string());
        return names;
    }

    TProgramFolder Folder;
    TAnsweringServices* Answers = nullptr;
    TJfPkgStrings Lang;
    TBackup Backup{Lang};
};

fs::perms Permissions(const std::string& file) {
    return fs::status(file).permissions() & fs::perms::mask;
}

} // namespace

// The archive holds every file that lies directly in the data folder under its bare name, and
// nothing of its sub-folders; it is readable by its owner only; the tables are open again.
TEST_F(TBackupTest, BackupHoldsEveryFileOfTheDataFolder) {
    fs::create_directory(DataDir() + "unter");
    WriteFile(DataDir() + "unter/nicht.db", 10);
    WriteFile(DataDir() + "notiz.txt", 500);
    Backup.CreateBackup(Archive("sicherung.zip"));
    EXPECT_TRUE(DataModul->options->Active());
    EXPECT_TRUE(DataModul->groups->Active());
    EXPECT_EQ(Permissions(Archive("sicherung.zip")),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(UnzipTestPasses(Archive("sicherung.zip")));
    std::vector<TZipListing> entries;
    bool crcOk = false;
    ASSERT_TRUE(ListWithPython(Archive("sicherung.zip"), entries, crcOk));
    EXPECT_TRUE(crcOk);
    std::set<std::string> names;
    for (const TZipListing& entry : entries) {
        names.insert(entry.Name);
        EXPECT_EQ(entry.Method, 8);
    }
    EXPECT_EQ(names, FilesOfDataFolder());
    EXPECT_TRUE(names.count("ftp.db"));
    EXPECT_EQ(entries.size(), names.size());
}

// A backup that cannot read a file of the data folder, or cannot write its archive, says so and
// leaves an earlier archive of the same name as it was; the tables are open again.
TEST_F(TBackupTest, FailedBackupSaysSoAndKeepsTheEarlierArchive) {
    Backup.CreateBackup(Archive("sicherung.zip"));
    const std::string earlier = ReadFile(Archive("sicherung.zip"));
    ASSERT_EQ(::mkfifo((DataDir() + "rohr").c_str(), 0600), 0);
    try {
        Backup.CreateBackup(Archive("sicherung.zip"));
        ADD_FAILURE() << "the backup reported nothing";
    } catch (const EBackupError& e) {
        EXPECT_NE(std::string(e.what()).find("rohr"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(Archive("sicherung.zip")), earlier);
    EXPECT_TRUE(DataModul->options->Active());
    fs::remove(DataDir() + "rohr");

    EXPECT_THROW(Backup.CreateBackup(Folder.Path() + "fehlt/sicherung.zip"), EBackupError);
    EXPECT_TRUE(DataModul->options->Active());
    // No temporary archive is left behind.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Folder.Path()))
        if (entry.is_regular_file())
            left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"sicherung.zip"});
}

// An archive of the program holding entries with folder parts is refused as a whole: message 0,
// nothing written into the data folder, beside it or where the names point.
TEST_F(TBackupTest, EntriesWithFoldersAreRefused) {
    const std::vector<std::vector<std::string>> cases = {
        {"groups.db", "../boese.db"},
        {"/tmp/zv-boese-absolut.db"},
        {"unter/boese.db"},
        {"..\\boese.db"},
        {"C:boese.db"},
        {"ordner/"},
    };
    const auto before = FolderSnapshot(ProjectDir);
    for (const auto& names : cases) {
        SCOPED_TRACE(names.back());
        MakeArchiveWithNames(Archive("boese.zip"), names);
        Answers->Shown.clear();
        Backup.RestoreBackup(Archive("boese.zip"));
        ASSERT_EQ(Answers->Shown.size(), 1u);
        EXPECT_EQ(Answers->Shown[0].Text, Lang.MessageAt(0));
        EXPECT_EQ(FolderSnapshot(ProjectDir), before);
        EXPECT_FALSE(fs::exists(Folder.Path() + "boese.db"));
        EXPECT_FALSE(fs::exists("/tmp/zv-boese-absolut.db"));
        EXPECT_TRUE(DataModul->options->Active());
    }
}

// A restore killed at any step leaves a folder that the next start puts right: a complete new
// folder takes the place of a missing data folder, anything left over beside it goes.
TEST_F(TBackupTest, StartUpFinishesOrUndoesAnInterruptedReplacement) {
    DataModul->CloseAll();
    const std::string project = ProjectDir;
    struct TCase {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Folders; // folder, marker
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        {"killed while preparing", {{"data", "alt"}, {".zv-data-restore", "neu"}}, "alt"},
        {"killed before the exchange", {{"data", "alt"}, {".zv-data-ready", "neu"}}, "alt"},
        {"killed after the exchange", {{"data", "neu"}, {".zv-data-ready", "alt"}}, "neu"},
        {"killed between two renames", {{".zv-data-old", "alt"}, {".zv-data-ready", "neu"}}, "neu"},
        {"killed after both renames", {{"data", "neu"}, {".zv-data-old", "alt"}}, "neu"},
    };
    const std::string pristine = Folder.Path() + "pristine";
    fs::copy(DataDir(), pristine, fs::copy_options::recursive);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* folder : {"data", ".zv-data-restore", ".zv-data-ready", ".zv-data-old"})
            fs::remove_all(project + folder);
        fs::copy(pristine, project + "data.tmpl", fs::copy_options::recursive);
        for (const auto& [folder, marker] : c.Folders) {
            fs::copy(project + "data.tmpl", project + folder, fs::copy_options::recursive);
            WriteDataState(project + folder + "/", marker, std::string(marker) == "neu" ? 7 : 5);
        }
        fs::remove_all(project + "data.tmpl");
        RecoverDataFolder(project);
        EXPECT_TRUE(
            ReadDataState(DataDir()).Is(c.Expected, std::string(c.Expected) == "neu" ? 7 : 5));
        for (const char* folder : {".zv-data-restore", ".zv-data-ready", ".zv-data-old"})
            EXPECT_FALSE(fs::exists(project + folder)) << folder;
        DataModul->OpenAll();
        DataModul->CloseAll();
    }
    DataModul->OpenAll();
}

TEST(TDailyArchiveName, YearMonthDayWithoutLeadingZeros) {
    const auto at = [](int y, int m, int d) {
        std::tm parts{};
        parts.tm_year = y - 1900;
        parts.tm_mon = m - 1;
        parts.tm_mday = d;
        parts.tm_hour = 12;
        parts.tm_isdst = -1;
        return std::mktime(&parts);
    };
    EXPECT_EQ(TBackup::DailyArchiveName("/p/", at(2004, 3, 7)), "/p/backup/2004/3/2004_3_7.zip");
    EXPECT_EQ(TBackup::DailyArchiveName("/p/", at(2004, 11, 12)),
              "/p/backup/2004/11/2004_11_12.zip");
}

// An archive whose entries name the tables with other letter cases ("groups.DB", as older
// archives do) replaces the files the tables open; no file of the old state stays beside them.
TEST_F(TBackupTest, EntriesInOtherLetterCaseReplaceTheTables) {
    DataModul->CloseAll();
    const std::string newState = Folder.Path() + "neu/";
    fs::copy(DataDir(), newState);
    WriteDataState(newState, "neu", 4);
    WriteDataState(DataDir(), "alt", 6);
    TMiniZip zip;
    zip.SetZipFileName(Archive("gross.zip"));
    for (const auto& entry : fs::directory_iterator(newState)) {
        const std::string name = entry.path().stem().string() + ".DB";
        ASSERT_EQ(zip.AddFile(entry.path().string(), name), 0);
    }
    zip.SetZipFileName("");
    DataModul->OpenAll();
    Backup.RestoreBackup(Archive("gross.zip"));
    EXPECT_TRUE(Answers->Shown.empty());
    EXPECT_EQ(DataModul->optionsCompany->AsString(), "neu");
    DataModul->groupslook->First();
    EXPECT_EQ(DataModul->groupslookName->AsString().rfind("neu", 0), 0u)
        << "groupslook opens \"groups.db\": " << DataModul->groupslookName->AsString();
    DataModul->CloseAll();
    for (const std::string& name : FilesOfDataFolder())
        EXPECT_EQ(fs::path(name).extension(), ".DB") << name;
    DataModul->OpenAll();
}
