#pragma once

#include <string>

// `folder` with a "/" at its end.
std::string WithSlash(std::string folder);

// True when emptying `folder` before a build would delete what the program lives on: the folder
// is the root, the user's home folder (`homeDir`, may be empty), the program folder or the
// project folder, or contains one of them, or lies in the project's data, template or backup
// folder. Links are followed, so another name for such a folder is caught too.
bool FolderMustNotBeEmptied(const std::string& folder, const std::string& programDir,
                            const std::string& projectDir, const std::string& homeDir);
