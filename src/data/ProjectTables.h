#pragma once

#include <string>

// Makes the table files of a new project from the schema folder (one "<table>.sql" per table,
// creating the table, its indexes and its initial records). Does nothing and returns false when
// the data folder exists already, so a user's data are never touched.
bool CreateProjectTables(const std::string& schemaDir, const std::string& dataDir);
