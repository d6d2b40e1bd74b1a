#pragma once

#include "data/Sqlite.h"
#include "data/Table.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// What an open table holds of its file: the connection, the columns and indexes, the read
// statement. Private to the table engine.
struct TTable::Engine {
    struct Column {
        std::string name;
        TFieldType type;
        int size;
    };

    Engine(const std::string& path, zvsql::OpenMode mode) : db(path, mode) {}

    zvsql::Database db;
    std::string sqlName; // quoted name of the SQL table inside the file
    std::vector<Column> columns;
    std::map<std::string, std::vector<std::string>> indexes; // lower-case index name -> columns
    std::vector<int> dataFields; // indexes into the field list, in read-statement order
    // Records are read in blocks of kBlock rows (one read transaction per block, not per row)
    // and kept until the next change or requery.
    static constexpr int kBlock = 64;
    std::unique_ptr<zvsql::Statement> readBlock;
    std::unordered_map<std::int64_t, std::vector<TValue>> cache;
    int blockStart = -1;
};

namespace TableSchema {

// The name of the SQL table inside a table file: the file's base name, or its only table.
std::string FindTableName(zvsql::Database& db, const std::string& baseName);

// Reads columns (field types from the declared column types) and indexes of an open file.
void ReadColumns(TTable::Engine& engine, const std::string& tableName);
void ReadIndexes(TTable::Engine& engine, const std::string& tableName);

// The column of a stored field (by name without regard to case), raising EDatabaseError when
// there is none or when its type or, for strings, its size differs from the field's.
const TTable::Engine::Column& MatchColumn(const std::vector<TTable::Engine::Column>& columns,
                                          const TField& field, const std::string& owner);

std::string Lower(std::string text);
const char* TypeName(TFieldType type);
// The column declaration that reads back as the field type and size ("VARCHAR(50)", "TEXT").
std::string DeclaredType(TFieldType type, int size);

} // namespace TableSchema
