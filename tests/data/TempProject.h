#pragma once

#include <filesystem>
#include <functional>
#include <string>

// A temporary project folder with fresh table files made from the schema; removed at the end.
class TempProject {
public:
    TempProject();
    ~TempProject();
    TempProject(const TempProject&) = delete;
    TempProject& operator=(const TempProject&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string dataDir() const { return (root_ / "data").string() + "/"; }

    // Runs SQL text directly on a table file of the project (fast test set-up).
    void exec(const std::string& file, const std::string& sql) const;

private:
    std::filesystem::path root_;
};

// The engine code of the EDBEngineError that the call raises; 0 when it raises none.
int EngineCodeOf(const std::function<void()>& call);
