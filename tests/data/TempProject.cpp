#include "TempProject.h"

#include "data/Globals.h"
#include "data/ProjectTables.h"

#include <cstdlib>
#include <stdexcept>

TempProject::TempProject() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvdataXXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    CreateProjectTables(ZV_DATA_SCHEMA_DIR, (root_ / "data").string());
    ProjectDir = root_.string() + "/";
}

TempProject::~TempProject() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}
