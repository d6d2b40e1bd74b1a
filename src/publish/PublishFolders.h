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

// True when pages written into `folder` would land among the templates: the folder is the
// project's template folder or lies in it (links followed).
bool FolderHoldsTemplates(const std::string& folder, const std::string& projectDir);

// Moves every entry of `folder` (hidden ones too) into the desktop's trash, so that emptying the
// folder before a build can be undone. An entry the trash does not take (no trash on its disk)
// stays where it is. Returns false when a trash that took entries lies inside `folder` itself:
// emptying the folder would then delete them for good.
bool MoveContentsToTrash(const std::string& folder);
