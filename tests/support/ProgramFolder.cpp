#include "ProgramFolder.h"

#include <filesystem>

TProgramFolder::TProgramFolder() {
    namespace fs = std::filesystem;
    fs::create_directories(DataDir());
    fs::copy(fs::path(ZV_APP_DIR) / "projekt" / "data", DataDir(), fs::copy_options::recursive);
}

std::string TProgramFolder::Path() const {
    return Dir.path().toStdString() + "/";
}
