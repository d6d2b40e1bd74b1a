#include "archive/Backup.h"

#include "archive/BackupCheck.h"
#include "archive/DataFolderSwap.h"
#include "archive/ZipDirectory.h"
#include "data/DataModul.h"
#include "data/Globals.h"
#include "messages/MessageTable.h"
#include "platform/PlatformServices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the temporary archive's name adds to the archive's name; the six letters are random.
constexpr const char* PartialSuffix = ".zv-partial-";

// The cause of a failed write in the user's words.
std::string WriteFailure(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return "Auf dem Datenträger ist nicht genug Platz.";
    return error ? std::string(std::strerror(error)) : std::string();
}

std::string CannotWrite(const std::string& archive, int error) {
    const std::string cause = WriteFailure(error);
    return "Das Backup konnte nicht geschrieben werden:\r\n" + archive +
           (cause.empty() ? std::string() : "\r\n" + cause);
}

// A new, empty file beside the archive, readable by its owner only, that becomes the archive
// when it is complete and is removed otherwise (at the next start when the program is killed).
class TTempArchive {
public:
    explicit TTempArchive(const std::string& archive) : Target(archive) {
        std::string pattern = archive + PartialSuffix + "XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw EBackupError(CannotWrite(archive, errno));
        ::close(fd);
        Path = pattern;
    }
    ~TTempArchive() {
        if (!Committed)
            ::unlink(Path.c_str());
    }
    TTempArchive(const TTempArchive&) = delete;
    TTempArchive& operator=(const TTempArchive&) = delete;

    // Writes the file to disk and puts it in the archive's place.
    void Commit() {
        const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!synced || std::rename(Path.c_str(), Target.c_str()) != 0)
            throw EBackupError(CannotWrite(Target, synced ? errno : error));
        Committed = true;
    }

    std::string Path;

private:
    std::string Target;
    bool Committed = false;
};

bool SameFile(const fs::path& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, fs::path(b), ec) && !ec;
}

// A name that stays inside the folder it is extracted to: no folder part, no drive, not "." or
// "..".
bool IsBareFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += "\r\n" + name;
    return joined;
}

} // namespace

TBackup::TBackup(const TJfPkgStrings& lang) : Lang(lang) {
    backupzip.UzWithoutPath = true;
    backupzip.UzOverwrite = true;
    backupzip.OnUnzipFile = [this](TMiniZip& sender, TFileTime time, std::int64_t size,
                                   std::int64_t compressed, const std::string& dest,
                                   bool& canOverwrite) {
        backupzipUnzipFile(sender, time, size, compressed, dest, canOverwrite);
    };
}

void TBackup::CreateBackup(const std::string& fileName) {
    DataModul->PostAll();
    DataModul->CloseAll();
    std::exception_ptr failure;
    try {
        WriteArchive(fileName);
    } catch (...) {
        failure = std::current_exception();
    }
    backupzip.SetZipFileName("");
    DataModul->OpenAll();
    if (failure)
        std::rethrow_exception(failure);
}

// Writes every file that lies directly in the data folder, in listing order, under its bare
// name into a temporary archive, checks that the archive holds them all and only then puts it
// in the place of `fileName`.
void TBackup::WriteArchive(const std::string& fileName) {
    RecoverDataFolder(ProjectDir);
    SettleTableJournals(ProjectDir + "data/");
    TTempArchive archive(fileName);
    std::vector<std::string> added;
    std::vector<std::string> unreadable;
    backupzip.SetZipFileName(archive.Path);
    std::error_code listing;
    fs::directory_iterator files(ProjectDir + "data/", listing);
    if (listing)
        throw EBackupError("Der Datenordner konnte nicht gelesen werden:\r\n" + ProjectDir +
                           "data/");
    for (const auto& entry : files) {
        std::error_code ec;
        const std::string name = entry.path().filename().string();
        // A journal left beside a table after its settling holds nothing the table needs.
        if (entry.is_directory(ec) || SameFile(entry.path(), fileName) ||
            SameFile(entry.path(), archive.Path) || IsTableJournal(name))
            continue;
        // The archive library reads no entry of 4 GiB or more back correctly: such a file would
        // make an archive that cannot be restored.
        if (entry.is_regular_file(ec) && entry.file_size(ec) >= backupzip.Zip64Size && !ec)
            throw EBackupError("Das Backup wurde nicht geschrieben. Diese Datei ist 4 GB groß "
                               "oder größer und kann nicht gesichert werden:\r\n" +
                               name);
        if (backupzip.AddFile(entry.path().string(), name) == 0)
            added.push_back(name);
        else if (backupzip.TargetErrno())
            break;
        else
            unreadable.push_back(name);
    }
    backupzip.SetZipFileName("");
    if (backupzip.TargetErrno())
        throw EBackupError(CannotWrite(fileName, backupzip.TargetErrno()));
    if (!unreadable.empty())
        throw EBackupError("Das Backup wurde nicht geschrieben. Diese Dateien konnten nicht "
                           "gelesen werden:" +
                           JoinNames(unreadable));
    if (added.empty())
        throw EBackupError("Das Backup wurde nicht geschrieben: der Datenordner enthält keine "
                           "Dateien.");
    // The archive is finished when its directory lists every file added.
    std::vector<TZipEntryInfo> entries;
    if (!ReadZipDirectory(archive.Path, entries) || entries.size() != added.size() ||
        !std::equal(
            added.begin(), added.end(), entries.begin(),
            [](const std::string& name, const TZipEntryInfo& entry) { return name == entry.Name; }))
        throw EBackupError("Das Backup konnte nicht geschrieben werden:\r\n" + fileName);
    archive.Commit();
}

void TBackup::RestoreBackup(const std::string& fileName) {
    backupzip.SetZipFileName("");
    DataModul->PostAll();
    backupzip.SetUnzipFileName(fileName);
    DataModul->CloseAll();
    bool restored = false;
    std::string reason;
    try {
        restored = RestoreDataFolder(fileName);
    } catch (const EBackupError& refused) {
        reason = refused.what();
    } catch (...) {
        restored = false;
    }
    backupzip.SetUnzipFileName("");
    if (!restored)
        Services().ShowMessage(TBoxKind::Error,
                               Lang.MessageAt(0) + (reason.empty() ? "" : "\r\n" + reason));
    DataModul->OpenAll();
}

// Extracts the archive beside the data folder, checks every entry and every table it holds and
// swaps the result in. False (or an exception, EBackupError with the reason for the user) leaves
// the data folder as it was.
bool TBackup::RestoreDataFolder(const std::string& fileName) {
    RecoverDataFolder(ProjectDir);
    std::vector<TZipEntryInfo> entries;
    bool tooMany = false;
    if (!ReadZipDirectory(fileName, entries, MaxBackupEntries, &tooMany)) {
        if (tooMany)
            RefuseTooManyEntries();
        return false;
    }
    if (!std::all_of(entries.begin(), entries.end(),
                     [](const TZipEntryInfo& entry) { return IsBareFileName(entry.Name); }))
        return false;
    CheckBackupEntries(entries);
    const std::string prepared = PreparedDataFolder(ProjectDir);
    struct TRemovePrepared {
        std::string Folder;
        ~TRemovePrepared() {
            std::error_code ec;
            fs::remove_all(Folder, ec);
        }
    } cleanup{prepared};
    fs::remove_all(prepared);
    fs::create_directory(prepared);
    fs::permissions(prepared, fs::perms::owner_all, fs::perm_options::replace);
    if (!backupzip.ExtractAll(prepared))
        return false;
    // A later entry of the same name replaced an earlier one.
    std::map<std::string, TZipEntryInfo> expected;
    for (const TZipEntryInfo& entry : entries)
        expected[entry.Name] = entry;
    for (const auto& [name, entry] : expected) {
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        if (!FileCrc32(prepared + name, crc, size) || crc != entry.Crc || size != entry.Size)
            return false;
        // Files new to the data folder are readable by their owner only, as the tables are.
        fs::permissions(prepared + name, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }
    CheckRestoredTables(prepared);
    SwapInPreparedDataFolder(ProjectDir);
    return true;
}

void TBackup::backupzipUnzipFile(TMiniZip&, TFileTime, std::int64_t, std::int64_t,
                                 const std::string& destFilename, bool&) {
    std::string dest = destFilename;
    std::replace(dest.begin(), dest.end(), '\\', '/');
    const std::size_t last = dest.find_last_of("/:");
    std::string folder = last == std::string::npos ? std::string() : dest.substr(0, last + 1);
    folder = RemoveTrailingBackslash(folder);
    const std::size_t first = folder.find_first_not_of(' ');
    const std::size_t end = folder.find_last_not_of(' ');
    folder = first == std::string::npos ? std::string() : folder.substr(first, end - first + 1);
    if (!DirExists(folder))
        MakeDirectoryChain(folder);
}

// A temporary archive of a backup that was killed: a plain file named after the program's
// pattern.
static bool IsPartialArchive(const fs::directory_entry& entry) {
    static const std::regex pattern(".+\\.zv-partial-[A-Za-z0-9]{6}");
    std::error_code ec;
    return entry.is_regular_file(ec) && !entry.is_symlink(ec) &&
           std::regex_match(entry.path().filename().string(), pattern);
}

void RemoveBackupLeftovers(const std::string& projectDir, const std::string& programDir) {
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (fs::recursive_directory_iterator it(projectDir + "backup", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it.depth() > 2)
            it.disable_recursion_pending();
        if (IsPartialArchive(*it))
            leftovers.push_back(it->path());
    }
    ec.clear();
    for (fs::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec))
        if (IsPartialArchive(*it))
            leftovers.push_back(it->path());
    for (const fs::path& file : leftovers)
        fs::remove(file, ec);
}

std::string TBackup::DailyArchiveName(const std::string& projectDir, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::string year = std::to_string(local.tm_year + 1900);
    const std::string month = std::to_string(local.tm_mon + 1);
    return projectDir + "backup/" + year + "/" + month + "/" + year + "_" + month + "_" +
           std::to_string(local.tm_mday) + ".zip";
}

void TBackup::DailyBackup() {
    try {
        const std::string name = DailyArchiveName(ProjectDir, Now ? Now() : std::time(nullptr));
        // The backup folder itself is created too when it is missing.
        std::error_code ec;
        fs::create_directories(fs::path(name).parent_path(), ec);
        if (!fs::exists(name, ec)) {
            CreateBackup(name);
        } else if (Services().ShowMessage(TBoxKind::Warning, Lang.MessageAt(17),
                                          TDefaultButton::No)) {
            // The day's earlier archive stays when this one fails: say so, then let the
            // program end.
            RunShowingErrors([&] { CreateBackup(name); });
        }
    } catch (...) {
        // The window stays open: its next close request needs the tables open.
        if (!DataModul->options->Active())
            RunShowingErrors([] { DataModul->OpenAll(); });
        throw;
    }
}
