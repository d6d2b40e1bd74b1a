#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>

// A small tmpfs mounted over a folder (made when missing) for the life of the object, as a disk
// of its own such as a USB stick. Mounting needs root: where it is not allowed, `Error` says why
// and the test skips.
struct TSmallDisk {
    explicit TSmallDisk(const std::string& folder, const char* size = "size=1m") : Folder(folder) {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, size) != 0)
            Error = std::strerror(errno);
    }
    ~TSmallDisk() {
        if (Error.empty())
            ::umount2(Folder.c_str(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    std::string Folder;
    std::string Error;
};
