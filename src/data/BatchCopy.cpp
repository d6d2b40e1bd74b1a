#include "data/BatchCopy.h"

#include "data/DbErrors.h"
#include "data/TableEngine.h"
#include "data/TableFile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// "CREATE TABLE name (col type, ...)" from the source's columns, types kept as declared.
std::string createStatement(zvsql::Database& db, const std::string& from, const std::string& to,
                            std::string& columns) {
    zvsql::Statement st(db, "SELECT name, type FROM src.pragma_table_info(?)");
    st.bind(1, from);
    std::string defs;
    while (st.step()) {
        std::string name = zvsql::quoteIdent(std::get<std::string>(st.column(0)));
        TValue type = st.column(1);
        const auto* text = std::get_if<std::string>(&type);
        defs += (defs.empty() ? "" : ", ") + name + " " + (text ? *text : std::string());
        columns += (columns.empty() ? "" : ", ") + name;
    }
    return "CREATE TABLE " + zvsql::quoteIdent(to) + " (" + defs + ")";
}

std::string sourceTable(const std::string& path, const std::string& tableName) {
    zvsql::Database db(path, zvsql::OpenMode::ReadOnly);
    return TableSchema::FindTableName(db, TableFile::BaseName(tableName));
}

void copyInto(const std::string& part, const std::string& from, const std::string& fromTable,
              const std::string& toTable) {
    zvsql::Database db(part, zvsql::OpenMode::Create);
    zvsql::Statement attach(db, "ATTACH DATABASE ? AS src");
    attach.bind(1, from);
    attach.step();
    std::string columns;
    zvsql::Transaction transaction(db);
    db.exec(createStatement(db, fromTable, toTable, columns));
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
        copyInto(part, from, sourceTable(from, source.TableName()), toTable);
        checkFields(part, toTable, destination);
        fs::rename(part, to);
    } catch (...) {
        fs::remove(part);
        throw;
    }
}
