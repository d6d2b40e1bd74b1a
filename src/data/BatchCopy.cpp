#include "data/BatchCopy.h"

#include "data/DbErrors.h"
#include "data/TableEngine.h"
#include "data/TableFile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Columns = std::vector<TTable::Engine::Column>;

// "CREATE TABLE name (col type, ...)" with the source's column names and our declaration of
// each column's field type: nothing of the source's schema text reaches the statement.
std::string createStatement(const Columns& source, const std::string& to, std::string& columns) {
    std::string defs;
    for (const auto& col : source) {
        std::string name = zvsql::quoteIdent(col.name);
        defs +=
            (defs.empty() ? "" : ", ") + name + " " + TableSchema::DeclaredType(col.type, col.size);
        columns += (columns.empty() ? "" : ", ") + name;
    }
    return "CREATE TABLE " + zvsql::quoteIdent(to) + " (" + defs + ")";
}

// The SQL table inside the source file and its columns.
std::string readSource(const std::string& path, const std::string& tableName, Columns& columns) {
    TTable::Engine engine(path, zvsql::OpenMode::ReadOnly);
    std::string table = TableSchema::FindTableName(engine.db, TableFile::BaseName(tableName));
    TableSchema::ReadColumns(engine, table);
    columns = engine.columns;
    return table;
}

void copyInto(const std::string& part, const std::string& from, const std::string& fromTable,
              const Columns& fromColumns, const std::string& toTable) {
    zvsql::Database db(part, zvsql::OpenMode::Create);
    zvsql::Statement attach(db, "ATTACH DATABASE ? AS src");
    attach.bind(1, from);
    attach.step();
    std::string columns;
    zvsql::Transaction transaction(db);
    db.exec(createStatement(fromColumns, toTable, columns));
    db.exec("INSERT INTO main." + zvsql::quoteIdent(toTable) + " SELECT " + columns + " FROM src." +
            zvsql::quoteIdent(fromTable));
    transaction.commit();
}

// A destination with stored fields of its own must be able to open the copy: a source of
// another shape is refused before it replaces anything.
void checkFields(const std::string& part, const std::string& table, const TTable& destination) {
    TTable::Engine engine(part, zvsql::OpenMode::ReadOnly);
    TableSchema::ReadColumns(engine, table);
    for (const auto& field : destination.Fields())
        if (!field->Calculated())
            TableSchema::MatchColumn(engine.columns, *field, destination.Name());
}

} // namespace

void BatchCopy(TTable& source, TTable& destination) {
    std::string from = source.FilePath();
    std::string to = destination.FilePath();
    if (!fs::is_regular_file(from))
        RaiseEngineError(EngineCode::NoSuchTable, "Table: " + from);
    if (destination.Active() || TableFile::HeldByOther(to, &destination))
        RaiseEngineError(EngineCode::NeedExclAccess, "Table: " + to);
    std::string part = to + ".part";
    fs::remove(part);
    try {
        std::string toTable = TableFile::BaseName(destination.TableName());
        Columns fromColumns;
        std::string fromTable = readSource(from, source.TableName(), fromColumns);
        copyInto(part, from, fromTable, fromColumns, toTable);
        checkFields(part, toTable, destination);
        fs::rename(part, to);
    } catch (...) {
        fs::remove(part);
        throw;
    }
}
