// Speed of the data store on a large catalogue: 100,000 articles in 1,000 groups.
// Reports opening the articles, a full pass, switching the article filter to each group in
// turn (as the builder does per group), and new records (the Id rule).
#include "data/DataModul.h"
#include "data/Globals.h"
#include "data/ProjectTables.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kGroups = 1000;
constexpr int kItems = 100000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// Fills the files directly in one transaction each: the setup is not what is measured.
void fill(const std::string& dataDir) {
    sqlite3* db = nullptr;
    sqlite3_open((dataDir + "groups.db").c_str(), &db);
    exec(db, "BEGIN");
    for (int g = 1; g <= kGroups; ++g)
        exec(db, "INSERT INTO groups (Id, Parent, Name, Level, Sindex) VALUES (" +
                     std::to_string(g) + ", -1, 'Gruppe " + std::to_string(g) + "', 0, " +
                     std::to_string(g - 1) + ")");
    exec(db, "COMMIT");
    sqlite3_close(db);
    sqlite3_open((dataDir + "items.db").c_str(), &db);
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO items (Id, Name, Parent, Group1, Price_one, Tax, Itemno) "
                       "VALUES (?, ?, ?, ?, ?, 19, ?)",
                       -1, &st, nullptr);
    for (int i = 1; i <= kItems; ++i) {
        std::string name = "Artikel " + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, (i % kGroups) + 1);
        if (i % 10 == 0)
            sqlite3_bind_int(st, 4, ((i / 10) % kGroups) + 1);
        else
            sqlite3_bind_null(st, 4);
        sqlite3_bind_double(st, 5, (i % 5000) / 10.0);
        sqlite3_bind_text(st, 6, ("A-" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

} // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvbenchXXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    ProjectDir = pattern + "/";
    CreateProjectTables(ZV_DATA_SCHEMA_DIR, ProjectDir + "data");
    fill(ProjectDir + "data/");

    TDataModul dm;
    dm.OpenAll();
    auto start = Clock::now();
    dm.items->Open();
    std::printf("open items (%d articles):        %9.2f ms\n", dm.items->RecordCount(),
                msSince(start));

    start = Clock::now();
    double sum = 0;
    for (dm.items->First(); !dm.items->Eof(); dm.items->Next())
        sum += dm.itemsprice_two->AsFloat();
    std::printf("full pass with price_two:         %9.2f ms (sum %.2f)\n", msSince(start), sum);

    ArticleFilterOn = 1;
    start = Clock::now();
    long shown = 0;
    for (dm.groups->First(); !dm.groups->Eof(); dm.groups->Next())
        shown += dm.items->RecordCount();
    double filterMs = msSince(start);
    std::printf("article filter, %d groups:      %9.2f ms (%.3f ms per group, %ld rows)\n", kGroups,
                filterMs, filterMs / kGroups, shown);

    constexpr int kNew = 200;
    start = Clock::now();
    for (int i = 0; i < kNew; ++i) {
        dm.items->Append();
        dm.items->Cancel();
    }
    double newMs = msSince(start);
    std::printf("new record (Id rule), %d times:  %9.2f ms (%.3f ms each)\n", kNew, newMs,
                newMs / kNew);

    dm.CloseAll();
    std::filesystem::remove_all(pattern);
    return 0;
}
