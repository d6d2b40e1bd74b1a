#include "publish/PublishFolders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PublishFolders, FolderThatHoldsTheProgramItsDataOrTheHomeIsNeverEmptied) {
    QTemporaryDir temp;
    const std::string root = temp.path().toStdString();
    const std::string program = root + "/programm/";
    const std::string project = program + "projekt/";
    const std::string home = root + "/home/anna";
    for (const char* sub : {"data/alt", "template", "backup", "upload", "preview"})
        fs::create_directories(project + sub);
    fs::create_directories(home + "/Webseite");
    fs::create_directories(root + "/anderswo");
    fs::create_directory_symlink(project, root + "/verweis");

    struct TCase {
        std::string Folder;
        bool Refused;
    } cases[] = {
        {"/", true},
        {root, true},
        {program, true},
        {program.substr(0, program.size() - 1), true},
        {project, true},
        {project + "data", true},
        {project + "data/alt/", true},
        {project + "template/", true},
        {project + "backup/", true},
        {root + "/verweis/", true},
        {root + "/verweis/data", true},
        {home, true},
        {root + "/home", true},
        {home + "/Webseite/..", true},
        {project + "upload/", false},
        {project + "preview/", false},
        {project + "../projekt/preview/", false},
        {root + "/verweis/upload/", false},
        {home + "/Webseite/", false},
        {root + "/anderswo/", false},
        {root + "/neu/", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FolderMustNotBeEmptied(c.Folder, program, project, home), c.Refused) << c.Folder;
}
