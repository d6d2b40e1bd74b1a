#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

// A folder of this fuzzing process in /tmp for the files a target writes, made on first use.
inline const std::string& FuzzFolder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/zv-fuzz-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
    }();
    return path;
}
