#include "publish/UploadList.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace {

bool IsDotEntry(const std::string& name) {
    return name == "." || name == "..";
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The number of "/" in the path as five digits.
std::string DepthKey(const std::string& path) {
    const auto depth = std::count(path.begin(), path.end(), '/');
    return std::to_string(100000 + depth).substr(1);
}

// Writes the one line `folder` + CR LF into `folder`/log.txt when no file of that name is
// there. A log.txt that is there already, the marker of an earlier upload or a file or link of
// the merchant's, is left as it is and sent like every other file. Throws when the marker cannot
// be written, also when a folder or other non-file stands where it must go.
void WriteMarker(const std::string& folder) {
    const std::string file = folder + "/log.txt";
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
        return;
    auto fail = [&file](int code) {
        return std::runtime_error("Die Datei " + file + " konnte nicht geschrieben werden (" +
                                  std::strerror(code) + ").");
    };
    if (std::filesystem::exists(status))
        throw fail(EEXIST);
    // "x": the file is made new; one that appeared meanwhile is never replaced.
    std::FILE* out = std::fopen(file.c_str(), "wbx");
    if (!out)
        throw fail(errno);
    const std::string line = folder + "\r\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    const int code = errno;
    if (std::fclose(out) != 0 || !written)
        throw fail(written ? errno : code);
}

} // namespace

std::string RemoteBaseFolder(const std::string& directory) {
    std::string base = Trimmed(directory);
    if (base.empty())
        return base;
    std::replace(base.begin(), base.end(), '\\', '/');
    if (base.back() != '/')
        base += '/';
    return base;
}

void SortTransferOrder(std::vector<std::string>& paths) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(paths.size());
    for (std::string& path : paths)
        keyed.emplace_back(QString::fromStdString(DepthKey(path) + path), std::move(path));
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        paths[i] = std::move(keyed[i].second);
}

std::string RemoteFolderOf(const std::string& file, const std::string& uploadDir,
                           const std::string& base) {
    const std::string folder = file.substr(0, file.find_last_of('/') + 1);
    std::string remote = base + folder.substr(std::min(uploadDir.size(), folder.size()));
    // Local names keep their blanks; only a final "/" goes (the base "/" alone stays).
    if (remote.size() > 1 && remote.back() == '/')
        remote.pop_back();
    return remote;
}

void TUploadList::Button2Click(const std::string& uploadDir, const std::string& directory) {
    const std::string base = RemoteBaseFolder(directory);
    ftpftw.OnProcessFile = [this](const std::string& path, const TSearchRec& info) {
        return ftpftwProcessFile(path, info);
    };
    ftpftw.Recursive = true;
    ftpftw.Filter = "*.*";
    ftpftw.StartPath = uploadDir;
    ListBox1.clear();
    WalkMode = "getdirs";
    ftpftw.Execute();
    ListBox1.clear();
    WalkMode = "allfiles";
    ftpftw.Execute();
    SortTransferOrder(ListBox1);
    ListBox2.clear();
    for (const std::string& file : ListBox1)
        ListBox2.push_back(RemoteFolderOf(file, uploadDir, base));
}

bool TUploadList::ftpftwProcessFile(const std::string& path, const TSearchRec& info) {
    const bool folder = (info.Attr & faDirectory) != 0;
    if (WalkMode == "getdirs") {
        if (folder && !IsDotEntry(info.Name)) {
            ListBox1.push_back(path + "/" + info.Name);
            WriteMarker(path + "/" + info.Name);
        }
        return true;
    }
    if (WalkMode == "allfiles") {
        // Only what can be read as a file is sent: a link to a folder, a pipe or a socket is
        // passed over (opening a pipe would wait for a writer that never comes).
        std::error_code error;
        const std::string file = path + "/" + info.Name;
        if (!folder && !IsDotEntry(info.Name) && std::filesystem::is_regular_file(file, error))
            ListBox1.push_back(file);
        return true;
    }
    return false;
}
