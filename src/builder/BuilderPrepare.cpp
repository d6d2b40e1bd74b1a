// The preparation of the output folder: emptying it (when asked), mirroring the template
// folder's subfolders, listing the template files and making the group folders.
#include "builder/BuildState.h"
#include "builder/ShopBuilder.h"
#include "data/Globals.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string From(const std::string& text, std::size_t index) {
    return index < text.size() ? text.substr(index) : std::string();
}

// Sorts folder paths by depth (the number of "/"), then by text without regard to case.
std::vector<std::string> DepthOrder(std::vector<std::string> paths) {
    const auto key = [](const std::string& path) {
        std::string k =
            std::to_string(1000000 + std::count(path.begin(), path.end(), '/')).substr(1) + path;
        std::transform(k.begin(), k.end(), k.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return k;
    };
    std::stable_sort(paths.begin(), paths.end(),
                     [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return paths;
}

// True for a symbolic link whose target lies outside `folder`: such a file is never read into
// the shop, so a layout cannot publish a file from elsewhere on the machine.
bool LinksOutOf(const std::string& path, const std::string& folder) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return false;
    const fs::path target = fs::weakly_canonical(path, ec);
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec)
        return true;
    const auto [stop, rest] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    return stop != base.end();
}

} // namespace

bool TShopBuilder::ftwProcessFile(const std::string& path, const TSearchRec& info) {
    if (info.Name == "." || info.Name == "..")
        return true;
    const bool folder = (info.Attr & faDirectory) != 0;
    const std::string full = path + "/" + info.Name;
    if (BuildWalkMode == "DeleteFiles") {
        // A link is removed itself; what it points to is never touched.
        if (!folder && ClearOutputFolder == 1)
            ::unlink(full.c_str());
    } else if (BuildWalkMode == "DeleteDir") {
        if (folder)
            ListBox1.push_back(full);
    } else if (BuildWalkMode == "CreateDir") {
        if (folder)
            ListBox1.push_back(OutDir.substr(0, OutDir.size() - 1) +
                               From(path, ProjectDir.size() + 8) + "/" + info.Name);
    } else if (BuildWalkMode == "GetAllFiles") {
        // Names are taken as they are: on this system blanks at either end belong to the name.
        if (!folder && !LinksOutOf(full, ProjectDir + "template"))
            ListBox1.push_back(From(full, (ProjectDir + "template/").size()));
    }
    return true;
}

void TShopBuilder::Walk(const char* mode, const std::string& start) {
    ListBox1.clear();
    BuildWalkMode = mode;
    ftw.StartPath = start;
    ftw.Execute();
}

void TShopBuilder::Button3Click() {
    Walk("DeleteFiles", OutDir);
    Walk("DeleteDir", OutDir);
}

void TShopBuilder::Button4Click() {
    std::vector<std::string> ordered = DepthOrder(ListBox1);
    std::reverse(ordered.begin(), ordered.end());
    ListBox1 = ordered;
    if (ClearOutputFolder != 1)
        return;
    for (const std::string& folder : ordered)
        if (::rmdir(folder.c_str()) != 0)
            throw std::runtime_error("I/O error: the folder \"" + folder +
                                     "\" cannot be removed: " + std::strerror(errno));
}

void TShopBuilder::Button5Click() {
    Walk("CreateDir", ProjectDir + "template/");
}

void TShopBuilder::Button6Click() {
    ListBox1 = DepthOrder(ListBox1);
    for (const std::string& folder : ListBox1) {
        std::error_code ignored;
        fs::create_directories(folder, ignored);
    }
}

void TShopBuilder::Button7Click() {
    TooLong.clear();
    ftw.OnTooLong = [this](const std::string& path) { TooLong.push_back(path); };
    Walk("GetAllFiles", ProjectDir + "template/");
    ftw.OnTooLong = nullptr;
}

void TShopBuilder::Button8Click() {
    T.groups->First();
    const int count = T.groups->RecordCount();
    for (int i = 0; i < count; ++i) {
        if (!groupsName.AsString().empty() && GroupArticles(groupsId) > 0) {
            const std::string folder = OutDir + "groups/g_" + groupsId.AsString();
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            fs::create_directories(folder + "/images", ignored);
        }
        T.groups->Next();
    }
}
