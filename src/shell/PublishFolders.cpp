#include "shell/PublishFolders.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The absolute path with links and "." and ".." resolved as far as it exists, without a final
// separator.
fs::path Resolved(const std::string& folder) {
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::absolute(folder), error);
    if (error)
        path = fs::absolute(folder).lexically_normal();
    if (!path.has_filename() && path != path.root_path())
        path = path.parent_path();
    return path;
}

// True when `inner` is `outer` or lies below it.
bool SameOrInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

} // namespace

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool FolderMustNotBeEmptied(const std::string& folder, const std::string& programDir,
                            const std::string& projectDir, const std::string& homeDir) {
    const fs::path target = Resolved(folder);
    std::vector<std::string> kept = {"/", programDir, projectDir};
    if (!homeDir.empty())
        kept.push_back(homeDir);
    for (const std::string& k : kept)
        if (SameOrInside(Resolved(k), target))
            return true;
    for (const char* sub : {"data", "template", "backup"})
        if (SameOrInside(target, Resolved(WithSlash(projectDir) + sub)))
            return true;
    return false;
}
