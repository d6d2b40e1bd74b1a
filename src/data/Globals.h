#pragma once

#include <string>

// Process-wide values shared by the data module, the builder and the shell.
extern std::string ProgramDir;        // the program folder, ends in "/"
extern std::string ProjectDir;        // ProgramDir + "projekt/", ends in "/"
extern std::string UploadDir;         // the folder an upload sends
extern int ClearOutputFolder;         // 1: a build empties its output folder first
extern unsigned char ArticleFilterOn; // 1: the article list shows the current group's articles
