#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A folder of this fuzzing process in the temporary folder ($TMPDIR, which scripts/fuzz.sh sets
// to one of its own) for the files a target writes, made on first use and removed at exit.
inline const std::string& FuzzFolder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    static const bool removed = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }) == 0;
    (void)removed;
    return path;
}
