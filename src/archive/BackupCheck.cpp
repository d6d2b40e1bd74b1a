#include "archive/BackupCheck.h"

#include "archive/Backup.h"
#include "archive/DataFolderSwap.h"
#include "data/DataModul.h"
#include "data/Sqlite.h"
#include "data/TableFile.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The data module's table files by their names in lower case, each with one table object that
// opens it (groups and groupslook share a file).
std::map<std::string, TTable*> TableFiles() {
    std::map<std::string, TTable*> files;
    for (TTable* table : DataModul->plainTables())
        files.emplace(LowerAscii(table->TableName()), table);
    return files;
}

// Opens the file read-only as `model`'s table, with `model`'s stored fields, and reads it whole.
void OpenAsTable(const std::string& folder, const std::string& file, const TTable& model) {
    {
        zvsql::Database db(folder + file, zvsql::OpenMode::ReadOnly);
        zvsql::Statement check(db, "PRAGMA quick_check");
        const bool stepped = check.step();
        const TValue result = stepped ? check.column(0) : TValue();
        const auto* text = std::get_if<std::string>(&result);
        if (!text || *text != "ok" || check.step())
            throw std::runtime_error("database disk image is malformed");
    }
    TTable table(model.Name());
    table.SetDatabaseName(folder);
    table.SetTableName(file);
    table.SetReadOnly(true);
    for (const auto& field : model.Fields())
        if (!field->Calculated())
            table.AddField(field->FieldName(), field->DataType(), field->Size());
    table.Open();
    table.Close();
}

// True when the rollback journal at `path` ends with the record that names a super-journal (the
// name, its length, its checksum and the journal magic). The rollback of such a journal deletes
// the file it names, wherever that is; the program's own transactions span one table and never
// write one.
bool NamesSuperJournal(const fs::path& path) {
    constexpr std::array<unsigned char, 8> Magic = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() < 16)
        return false;
    std::array<unsigned char, 8> tail{};
    in.seekg(-8, std::ios::end);
    in.read(reinterpret_cast<char*>(tail.data()), tail.size());
    return in && tail == Magic;
}

} // namespace

bool IsTableJournal(const std::string& name) {
    const std::string owner = JournalOwner(LowerAscii(name));
    return !owner.empty() && TableFiles().count(owner);
}

void RefuseTooManyEntries() {
    throw EBackupError("Das Backup enthält mehr als " + std::to_string(MaxBackupEntries) +
                       " Dateien.");
}

void CheckBackupEntries(const std::vector<TZipEntryInfo>& entries) {
    if (entries.size() > MaxBackupEntries)
        RefuseTooManyEntries();
    std::uint64_t bytes = 0;
    std::map<std::string, std::string> byLowerName;
    for (const TZipEntryInfo& entry : entries) {
        bytes += entry.Size;
        if (entry.Size > MaxBackupBytes || bytes > MaxBackupBytes)
            throw EBackupError("Das Backup ist größer als " +
                               std::to_string(MaxBackupBytes >> 30) + " GB.");
        if (!entry.PlainFile)
            throw EBackupError("Das Backup enthält einen Eintrag, der keine gewöhnliche Datei "
                               "ist (eine Verknüpfung, einen Ordner oder ein Gerät): " +
                               entry.Name);
        const auto [known, added] = byLowerName.emplace(LowerAscii(entry.Name), entry.Name);
        if (!added && known->second != entry.Name)
            throw EBackupError("Das Backup enthält Dateien, deren Namen sich nur in Groß- und "
                               "Kleinschreibung unterscheiden: " +
                               known->second + ", " + entry.Name);
    }
}

void CheckRestoredTables(const std::string& folder) {
    const std::string unsettled = "Das Journal einer Tabelle im Backup lässt sich nicht in die "
                                  "Tabelle zurückführen.";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (IsTableJournal(name) && LowerAscii(name).ends_with("-journal") &&
            NamesSuperJournal(entry.path()))
            throw EBackupError(unsettled);
    }
    try {
        SettleTableJournals(folder);
    } catch (const EBackupError&) {
        throw EBackupError(unsettled);
    }
    for (const auto& entry : fs::directory_iterator(folder))
        if (IsTableJournal(entry.path().filename().string()))
            fs::remove(entry.path());
    std::map<std::string, std::string> extracted;
    for (const auto& entry : fs::directory_iterator(folder))
        extracted[LowerAscii(entry.path().filename().string())] = entry.path().filename().string();
    for (const auto& [key, table] : TableFiles()) {
        const auto file = extracted.find(key);
        if (file == extracted.end())
            continue;
        try {
            OpenAsTable(folder, file->second, *table);
        } catch (const std::exception& e) {
            throw EBackupError("Die Datei " + file->second + " im Backup ist keine lesbare "
                               "Tabelle: " + e.what());
        }
    }
}

void SettleTableJournals(const std::string& dataDir) {
    for (const auto& [key, table] : TableFiles()) {
        const std::string file = TableFile::Resolve(dataDir, table->TableName());
        std::error_code ec;
        if (!fs::is_regular_file(file, ec) ||
            !(fs::exists(file + "-journal", ec) || fs::exists(file + "-wal", ec)))
            continue;
        try {
            // The first read of a table with a hot journal rolls it back.
            zvsql::Database db(file, zvsql::OpenMode::ReadWrite);
            zvsql::Statement read(db, "SELECT count(*) FROM sqlite_master");
            read.step();
        } catch (const std::exception& e) {
            throw EBackupError("Das Backup wurde nicht geschrieben. Die Tabelle " +
                               fs::path(file).filename().string() +
                               " konnte nicht gelesen werden: " + e.what());
        }
    }
}
