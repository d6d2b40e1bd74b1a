#include "archive/ZipDirectory.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

// The attributes an archiver stored: Unix file types in the high 16 bits (made on a Unix host),
// the DOS folder attribute in the low byte.
bool IsPlainFile(const unz_file_info64& info) {
    constexpr unsigned long DosFolder = 0x10;
    constexpr int UnixHost = 3;
    if (info.external_fa & DosFolder)
        return false;
    if (static_cast<int>(info.version >> 8) != UnixHost)
        return true;
    const unsigned long type = (info.external_fa >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG;
}

} // namespace

bool ReadZipDirectory(const std::string& file, std::vector<TZipEntryInfo>& entries,
                      std::uint64_t maxEntries, bool* tooMany) {
    entries.clear();
    if (tooMany)
        *tooMany = false;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const std::unique_ptr<void, int (*)(unzFile)> archive(unzOpen64(file.c_str()), unzClose);
    unz_global_info64 global{};
    if (!archive || unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK)
        return false;
    if (global.number_entry > maxEntries) {
        if (tooMany)
            *tooMany = true;
        return false;
    }
    if (global.number_entry == 0)
        return true;
    if (unzGoToFirstFile(archive.get()) != UNZ_OK)
        return false;
    for (ZPOS64_T index = 0; index < global.number_entry; ++index) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof name - 1, nullptr, 0,
                                    nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return false;
        entries.push_back({name, info.uncompressed_size, static_cast<std::uint32_t>(info.crc),
                           IsPlainFile(info)});
        if (index + 1 < global.number_entry && unzGoToNextFile(archive.get()) != UNZ_OK)
            return false;
    }
    return true;
}

bool FileCrc32(const std::string& file, std::uint32_t& crc, std::uint64_t& size) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rbe"),
                                                             std::fclose);
    if (!in)
        return false;
    uLong sum = crc32(0L, Z_NULL, 0);
    size = 0;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(read));
        size += read;
    }
    if (std::ferror(in.get()))
        return false;
    crc = static_cast<std::uint32_t>(sum);
    return true;
}
