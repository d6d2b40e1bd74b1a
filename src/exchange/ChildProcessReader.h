#pragma once

#include "exchange/TableImport.h"

#include <functional>
#include <string>

// Runs read in a child process and hands back its rows, so that a library that trusts a damaged
// file (its offsets, its page numbers) can end only that process; a child computing longer than
// a minute is stopped. Raises the reader's own std::runtime_error, or, when the child ends
// without an answer, one that names the file as damaged, followed by ": " and the limit.
TImportRows ReadInChildProcess(const std::function<TImportRows()>& read, const std::string& path,
                               const std::string& limit);
