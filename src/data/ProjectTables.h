#pragma once

#include <string>

// Makes the table files of a new project from the schema folder (one "<table>.sql" per table,
// creating the table, its indexes and its initial records). A non-empty starterDir adds the
// records of its "<table>.sql" files (the texts a merchant's new project starts with). Does
// nothing and returns false when the data folder exists already, so a user's data are never
// touched.
bool CreateProjectTables(const std::string& schemaDir, const std::string& dataDir,
                         const std::string& starterDir = {});
