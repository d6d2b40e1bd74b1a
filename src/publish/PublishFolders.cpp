#include "publish/PublishFolders.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <filesystem>
#include <unistd.h>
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

// True for a folder where the desktop keeps a trash: the user's own ($XDG_DATA_HOME/Trash) or
// that of a disk (<top>/.Trash/<uid> or <top>/.Trash-<uid>).
bool IsTrashFolder(const fs::path& folder) {
    const std::string uid = std::to_string(::getuid());
    const QString home =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    return folder == fs::path(QFile::encodeName(home).toStdString()).lexically_normal() ||
           folder.filename() == ".Trash-" + uid ||
           (folder.filename() == uid && folder.parent_path().filename() == ".Trash");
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

bool FolderHoldsTemplates(const std::string& folder, const std::string& projectDir) {
    return SameOrInside(Resolved(folder), Resolved(WithSlash(projectDir) + "template"));
}

bool MoveContentsToTrash(const std::string& folder) {
    const fs::path target = Resolved(folder);
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator entry(target, error), end; !error && entry != end;
         entry.increment(error))
        entries.push_back(entry->path());
    // Without a trash Qt 6.4 moves into files/ and info/ of the working folder.
    const fs::path working = fs::current_path(error);
    const bool hadFiles = fs::exists(working / "files", error);
    const bool hadInfo = fs::exists(working / "info", error);
    bool trashOutside = true;
    for (const fs::path& entry : entries) {
        QString inTrash;
        if (!QFile::moveToTrash(QFile::decodeName(entry.c_str()), &inTrash))
            continue;
        // The entry is now <trash>/files/<name>.
        const fs::path moved =
            fs::absolute(QFile::encodeName(inTrash).toStdString(), error).lexically_normal();
        const fs::path trash = moved.parent_path().parent_path();
        if (!IsTrashFolder(trash)) {
            // No trash: the entry goes back, and the build deletes what is left, as it does
            // without a trash. Only the folders Qt made (empty again now) are removed.
            fs::rename(moved, entry, error);
            fs::remove(trash / "info" / (moved.filename().string() + ".trashinfo"), error);
            if (trash == working && !hadFiles)
                fs::remove(working / "files", error);
            if (trash == working && !hadInfo)
                fs::remove(working / "info", error);
            break;
        }
        if (SameOrInside(Resolved(trash.string()), target))
            trashOutside = false;
    }
    return trashOutside;
}
