#include "TempProject.h"

#include "data/DbErrors.h"
#include "data/Globals.h"
#include "data/ProjectTables.h"

#include <sqlite3.h>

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

void TempProject::exec(const std::string& file, const std::string& sql) const {
    sqlite3* db = nullptr;
    int rc = sqlite3_open((root_ / "data" / file).c_str(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, ("BEGIN;" + sql + ";COMMIT").c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("test set-up failed: " + sql);
}

int EngineCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EDBEngineError& e) {
        return e.ErrorCode();
    }
    return 0;
}
