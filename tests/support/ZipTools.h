#pragma once

#include <string>
#include <vector>

// What a command printed and how it ended.
struct TCommandResult {
    int ExitCode = -1;
    std::string Output;
};

// Runs a shell command line and collects its standard output.
TCommandResult RunCommand(const std::string& commandLine);

// Quotes a path for a shell command line.
std::string ShellQuote(const std::string& text);

// One entry of an archive as Python's zipfile reads it.
struct TZipListing {
    std::string Name;
    int Method = 0;
    int FlagBits = 0;
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    long long Size = 0;
};

// Lists the archive with Python's zipfile; `crcOk` tells whether every entry passed its CRC
// check. False when Python could not read the archive.
bool ListWithPython(const std::string& archive, std::vector<TZipListing>& entries, bool& crcOk);

// Changes the stored CRC-32 of the archive's last entry.
void BreakLastCrc(const std::string& archive);

// Writes an archive with one small entry under each of the names, exactly as given.
void MakeArchiveWithNames(const std::string& archive, const std::vector<std::string>& names);

// Writes an archive of `count` small entries with names that no table has.
void MakeArchiveWithManyEntries(const std::string& archive, int count);

// Writes an archive whose first entry holds 4 GiB and 1 MiB of zeros (sparse in the archive
// file), followed by the files under their bare names, whose entries thus begin past 4 GiB.
void MakeArchivePaddedPast4GiB(const std::string& archive, const std::vector<std::string>& files);

// Writes the files under their bare names and an entry `name` of `dataBytes` zeros whose
// directory claims `size` bytes.
void MakeArchiveClaimingSize(const std::string& archive, const std::string& name,
                             unsigned long long size, const std::vector<std::string>& files,
                             unsigned long long dataBytes = 1);

// True when `unzip -t` finds the archive sound.
bool UnzipTestPasses(const std::string& archive);

// Writes `size` bytes of varied content to the file.
void WriteFile(const std::string& path, std::size_t size, unsigned seed = 1);
std::string ReadFile(const std::string& path);
