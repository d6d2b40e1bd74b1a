#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a zip archive's directory: its stored name, uncompressed size and CRC-32.
struct TZipEntryInfo {
    std::string Name;
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;
};

// Reads the directory of the zip archive `file` in archive order; false when the file cannot be
// opened as a zip archive or an entry of its directory cannot be read.
bool ReadZipDirectory(const std::string& file, std::vector<TZipEntryInfo>& entries);

// The CRC-32 and size of a file's contents; false when the file cannot be read completely.
bool FileCrc32(const std::string& file, std::uint32_t& crc, std::uint64_t& size);
