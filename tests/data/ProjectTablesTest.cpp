#include "TempProject.h"

#include "data/ProjectTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

TEST(ProjectTables, MakesElevenTableFilesWithAPrivateFtpFile) {
    TempProject project;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(project.root() / "data"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names,
              (std::set<std::string>{"attributs.db", "content.db", "dispatchamount.db",
                                     "dispatchprice.db", "dispatchweight.db", "ftp.db", "groups.db",
                                     "hidden.db", "items.db", "options.db", "shipping.db"}));
    EXPECT_EQ(fs::status(project.root() / "data" / "ftp.db").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ProjectTables, AnExistingDataFolderIsNeverTouched) {
    TempProject project;
    fs::path data = project.root() / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "options.db") << "user data";
    EXPECT_FALSE(CreateProjectTables(ZV_DATA_SCHEMA_DIR, data.string()));
    std::ifstream in(data / "options.db");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "user data");
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

} // namespace
