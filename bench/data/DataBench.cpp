// Speed of the data store on a large catalogue: 100,000 articles in 1,000 groups.
// Reports opening the articles, a full pass, switching the article filter to each group in
// turn (as the builder does per group), and new records (the Id rule).
#include "data/DataModul.h"
#include "data/Globals.h"
#include "data/ProjectTables.h"
#include "data/Sqlite.h"

#include <chrono>
#include <cstdint>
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

// Fills the files directly in one transaction each: the setup is not what is measured.
void fill(const std::string& dataDir) {
    {
        zvsql::Database db(dataDir + "groups.db", zvsql::OpenMode::ReadWrite);
        zvsql::Transaction transaction(db);
        zvsql::Statement st(
            db, "INSERT INTO groups (Id, Parent, Name, Level, Sindex) VALUES (?, -1, ?, 0, ?)");
        for (int g = 1; g <= kGroups; ++g) {
            st.bind(1, std::int64_t{g});
            st.bind(2, "Gruppe " + std::to_string(g));
            st.bind(3, std::int64_t{g - 1});
            st.step();
            st.reset();
        }
        transaction.commit();
    }
    zvsql::Database db(dataDir + "items.db", zvsql::OpenMode::ReadWrite);
    zvsql::Transaction transaction(db);
    zvsql::Statement st(db, "INSERT INTO items (Id, Name, Parent, Group1, Price_one, Tax, Itemno) "
                            "VALUES (?, ?, ?, ?, ?, 19, ?)");
    for (int i = 1; i <= kItems; ++i) {
        st.bind(1, std::int64_t{i});
        st.bind(2, "Artikel " + std::to_string(i));
        st.bind(3, std::int64_t{(i % kGroups) + 1});
        if (i % 10 == 0)
            st.bind(4, std::int64_t{((i / 10) % kGroups) + 1});
        st.bind(5, (i % 5000) / 10.0);
        st.bind(6, "A-" + std::to_string(i));
        st.step();
        st.reset(); // also clears the bindings: Group1 stays empty unless bound
    }
    transaction.commit();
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
