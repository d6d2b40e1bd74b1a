#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A local SQL text recognised as one of the statements the program runs, with the id it
// carries turned into a bound value: the text itself never reaches SQLite.
struct TLocalStatement {
    std::string table; // base name of the table file the statement reads or changes
    std::string sql;   // fixed SQL with "?" for the id
    std::vector<std::int64_t> values;
    bool returnsRows = false;
};

// Throws EDatabaseError for a text outside the known forms.
TLocalStatement RecognizeLocalSql(const std::string& text);
