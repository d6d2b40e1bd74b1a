#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// A folder tree written as lines: "name/" a folder, "name=text" a file, "name@target" a symbolic
// link, "name|" a named pipe. Paths are relative to the tree's root folder.
using TFolderTree = std::vector<std::string>;

inline void MakeFolderTree(const std::filesystem::path& root, const TFolderTree& tree) {
    namespace fs = std::filesystem;
    for (const std::string& line : tree) {
        if (line.ends_with('/')) {
            fs::create_directories(root / line);
        } else if (line.ends_with('|')) {
            const fs::path pipe = root / line.substr(0, line.size() - 1);
            fs::create_directories(pipe.parent_path());
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        } else if (auto at = line.find('@'); at != std::string::npos) {
            fs::create_directories((root / line.substr(0, at)).parent_path());
            fs::create_symlink(line.substr(at + 1), root / line.substr(0, at));
        } else {
            const auto eq = line.find('=');
            fs::create_directories((root / line.substr(0, eq)).parent_path());
            std::ofstream(root / line.substr(0, eq), std::ios::binary) << line.substr(eq + 1);
        }
    }
}

// The tree below `root` in the same notation, sorted; a missing root gives an empty tree.
inline TFolderTree ReadFolderTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    TFolderTree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).string();
        if (it->is_symlink()) {
            tree.push_back(name + "@" + fs::read_symlink(it->path()).string());
        } else if (it->is_directory()) {
            tree.push_back(name + "/");
        } else if (it->is_fifo()) {
            tree.push_back(name + "|");
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            tree.push_back(name + "=" + text.str());
        }
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}
