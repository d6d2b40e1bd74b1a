#pragma once

#include "archive/MiniZip.h"

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

class TJfPkgStrings;

// A backup that could not be written completely; its text is shown to the user.
class EBackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the backup commands do to the project's data folder: an archive of every file that lies
// directly in it, a restore that replaces the folder's tables all at once or not at all, and the
// daily archive made at exit. The tables of `DataModul` are closed while their files are read or
// replaced and opened again in every case.
class TBackup {
public:
    explicit TBackup(const TJfPkgStrings& lang);

    // The archive component: without folders, replacing files, `backupzipUnzipFile` per entry.
    TMiniZip backupzip;
    // The moment whose local date names the daily archive; the clock unless a test sets it.
    std::function<std::time_t()> Now;

    // Writes the archive `fileName` (replacing one of that name only once it is complete and
    // readable by its owner only). Throws EBackupError, naming the cause, when it cannot be
    // written or a file of the data folder cannot be read; an earlier archive of the name then
    // stays as it was.
    void CreateBackup(const std::string& fileName);
    // Replaces the data folder's files by the archive's entries; files it does not hold stay.
    // When the archive cannot be read completely, holds anything but plain files under bare names
    // (not twice in different letter cases, no table journals, within the limits of entries and
    // bytes), fails its CRC check or holds a table file that does not open as that table,
    // message 0 is shown (with the reason where there is one) and the data folder stays exactly
    // as it was.
    void RestoreBackup(const std::string& fileName);
    // Creates the folder of an entry's destination when it is missing.
    void backupzipUnzipFile(TMiniZip& sender, TFileTime lastWriteTime,
                            std::int64_t uncompressed_size, std::int64_t compressed_size,
                            const std::string& destFilename, bool& canOverwrite);
    // The archive of the day at exit (the tables are closed): asks message 17 before it replaces
    // an archive of the same day. Throws when a new archive cannot be written; the tables are
    // open again then.
    void DailyBackup();

    // ProjectDir + "backup/Y/M/Y_M_D.zip" for the local date of `when`.
    static std::string DailyArchiveName(const std::string& projectDir, std::time_t when);

private:
    void WriteArchive(const std::string& fileName);
    bool RestoreDataFolder(const std::string& fileName);

    const TJfPkgStrings& Lang;
};

// Removes the temporary archives that killed backups left in the project's backup folders and in
// the program folder (where the backup dialog starts); the archives beside them stay as they were.
void RemoveBackupLeftovers(const std::string& projectDir, const std::string& programDir);
