// Speed of the exchange: 50,000 articles exported in every format, and imported back in every
// format that can be read, each into an emptied article table. Reports milliseconds per step.
// Format names as arguments ("Text PDF") run only those formats, in the table's order;
// ZV_BENCH_KEEP=1 keeps the exported files and names their folder. Access, which is only read,
// is written by the tests' own database writer from the same articles and imported ("Access").
#include "BenchClock.h"
#include "data/Globals.h"
#include "data/ProjectTables.h"
#include "data/Sqlite.h"
#include "exchange/ExchangeActions.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr int kItems = 50000;

struct Format {
    const char* name;
    TExportFormat exportFormat;
    std::optional<TImportFormat> importFormat;
    const char* file;
};

constexpr Format kFormats[] = {
    {"Text", TExportFormat::Text, TImportFormat::Text, "items.txt"},
    {"XLSX", TExportFormat::Xlsx, TImportFormat::Xlsx, "items.xlsx"},
    {"XML", TExportFormat::Xml, TImportFormat::Xml, "items.xml"},
    {"dBase", TExportFormat::Dbase, TImportFormat::Dbase, "items.dbf"},
    {"Paradox", TExportFormat::Paradox, TImportFormat::Paradox, "items.db"},
    {"HTML", TExportFormat::Html, std::nullopt, "items.html"},
    {"SQL", TExportFormat::Sql, std::nullopt, "items.sql"},
    {"RTF", TExportFormat::Rtf, std::nullopt, "items.rtf"},
    {"SYLK", TExportFormat::Sylk, std::nullopt, "items.slk"},
    {"DIF", TExportFormat::Dif, std::nullopt, "items.dif"},
    {"LDIF", TExportFormat::Ldif, std::nullopt, "items.ldif"},
    {"SPSS", TExportFormat::Spss, std::nullopt, "items.sav"},
    {"PDF", TExportFormat::Pdf, std::nullopt, "items.pdf"},
};

void fill(const std::string& dataDir) {
    zvsql::Database items(dataDir + "items.db", zvsql::OpenMode::ReadWrite);
    items.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(kItems) +
               ") INSERT INTO items (Id, Name, Parent, Group1, Price_one, Tax, Info, Itemno, "
               "Weight, Startpage) SELECT i, 'Artikel ' || i || ' grün', i % 1000 + 1, "
               "CASE WHEN i % 10 = 0 THEN i % 7 END, (i % 5000) / 10.0, 19, "
               "'Beschreibung von Artikel ' || i || char(13, 10) || 'zweite Zeile; \"zitiert\"', "
               "'A-' || i, (i % 300) / 100.0, i % 2 FROM n");
}

// Imports the file into the emptied article table; milliseconds taken.
double importItems(const std::string& file, TImportFormat format, const char* name) {
    zvsql::Database(ProjectDir + "data/items.db", zvsql::OpenMode::ReadWrite)
        .exec("DELETE FROM items");
    TImportActions im;
    im.FormCreate();
    im.tables = 1;
    im.PrepareImport();
    im.smiw.SourceFileName = file;
    im.smiw.Format = format;
    auto start = BenchClock::now();
    TImportResult result = im.RunImport();
    double imported = msSince(start);
    im.FinishImport();
    if (result.Stored != kItems)
        std::printf("  %s: %d of %d articles imported\n", name, result.Stored, kItems);
    return imported;
}

// The articles of fill() as a description for the tests' Access writer.
void writeAccessDescription(const std::string& path) {
    std::ofstream out(path);
    out << "{\"tables\": [{\"name\": \"Artikel\", \"columns\": ["
           "{\"name\": \"Id\", \"type\": \"long\"}, {\"name\": \"Name\", \"type\": \"text\"}, "
           "{\"name\": \"Parent\", \"type\": \"long\"}, {\"name\": \"Group1\", \"type\": \"long\"}, "
           "{\"name\": \"Price_one\", \"type\": \"double\"}, {\"name\": \"Tax\", \"type\": \"double\"}, "
           "{\"name\": \"Info\", \"type\": \"memo\"}, {\"name\": \"Itemno\", \"type\": \"text\"}, "
           "{\"name\": \"Weight\", \"type\": \"double\"}, {\"name\": \"Startpage\", \"type\": \"bool\"}], "
           "\"rows\": [";
    for (int i = 1; i <= kItems; ++i) {
        out << (i > 1 ? ", " : "") << "[" << i << ", \"Artikel " << i << " grün\", " << i % 1000 + 1
            << ", " << (i % 10 == 0 ? std::to_string(i % 7) : "null") << ", " << (i % 5000) / 10.0
            << ", 19, \"Beschreibung von Artikel " << i
            << "\\r\\nzweite Zeile; \\\"zitiert\\\"\", \"A-" << i << "\", " << (i % 300) / 100.0
            << ", " << (i % 2 ? "true" : "false") << "]";
    }
    out << "]}]}\n";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!qEnvironmentVariableIsEmpty("ZV_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::printf("files in %s\n", qPrintable(dir.path()));
    }
    ProgramDir = dir.path().toStdString() + "/";
    ProjectDir = ProgramDir + "projekt/";
    CreateProjectTables(ZV_DATA_SCHEMA_DIR, ProjectDir + "data");
    fill(ProjectDir + "data/");
    std::printf("%d articles\n%-8s %10s %10s\n", kItems, "format", "export ms", "import ms");
    auto chosen = [&](const char* name) {
        for (int a = 1; a < argc; ++a)
            if (std::strcmp(argv[a], name) == 0)
                return true;
        return argc < 2;
    };
    for (const Format& f : kFormats) {
        if (!chosen(f.name))
            continue;
        TExportActions ex;
        ex.FormCreate();
        ex.tables = 1;
        ex.PrepareExport();
        ex.smew.TableType = f.exportFormat;
        ex.smew.FileName = ProjectDir + f.file;
        auto start = BenchClock::now();
        ex.RunExport();
        double exported = msSince(start);
        ex.FinishExport();
        double imported = f.importFormat ? importItems(ProjectDir + f.file, *f.importFormat, f.name)
                                         : -1;
        if (imported < 0)
            std::printf("%-8s %10.0f %10s\n", f.name, exported, "-");
        else
            std::printf("%-8s %10.0f %10.0f\n", f.name, exported, imported);
        std::fflush(stdout);
    }
    if (chosen("Access")) {
        const std::string description = ProjectDir + "items.json", mdb = ProjectDir + "items.mdb";
        writeAccessDescription(description);
        const std::string write = "/usr/bin/python3 " + std::string(ZV_ACCESS_WRITER) + " '" + mdb +
                                  "' '" + description + "'";
        if (std::system(write.c_str()) != 0) {
            std::printf("Access: the database could not be written\n");
            return 1;
        }
        std::printf("%-8s %10s %10.0f\n", "Access", "-",
                    importItems(mdb, TImportFormat::Access, "Access"));
    }
}
