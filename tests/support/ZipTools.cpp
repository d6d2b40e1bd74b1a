#include "ZipTools.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const std::string ZipTool = std::string(ZV_TEST_SOURCE_DIR) + "/zip_tool.py";

// The system's Python (a wrapper found first on the path may take long to start).
std::string Python() {
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}
} // namespace

TCommandResult RunCommand(const std::string& commandLine) {
    TCommandResult result;
    std::FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.Output.append(buffer, read);
    const int status = ::pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool ListWithPython(const std::string& archive, std::vector<TZipListing>& entries, bool& crcOk) {
    const TCommandResult run =
        RunCommand(Python() + " " + ShellQuote(ZipTool) + " list " + ShellQuote(archive));
    if (run.ExitCode != 0)
        return false;
    entries.clear();
    crcOk = false;
    std::istringstream lines(run.Output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("testzip ", 0) == 0) {
            crcOk = line == "testzip OK";
            continue;
        }
        std::istringstream fields(line);
        TZipListing entry;
        std::getline(fields, entry.Name, '\t');
        fields >> entry.Method >> entry.FlagBits >> entry.Year >> entry.Month >> entry.Day >>
            entry.Hour >> entry.Minute >> entry.Second >> entry.Size;
        entries.push_back(entry);
    }
    return true;
}

void BreakLastCrc(const std::string& archive) {
    RunCommand(Python() + " " + ShellQuote(ZipTool) + " badcrc " + ShellQuote(archive));
}

void MakeArchiveWithNames(const std::string& archive, const std::vector<std::string>& names) {
    std::string command = Python() + " " + ShellQuote(ZipTool) + " make " + ShellQuote(archive);
    for (const std::string& name : names)
        command += " " + ShellQuote(name);
    RunCommand(command);
}

void MakeArchiveWithManyEntries(const std::string& archive, int count) {
    RunCommand(Python() + " " + ShellQuote(ZipTool) + " many " + ShellQuote(archive) + " " +
               std::to_string(count));
}

namespace {

std::string WithFiles(std::string command, const std::vector<std::string>& files) {
    for (const std::string& file : files)
        command += " " + ShellQuote(file);
    return command;
}

} // namespace

void MakeArchivePaddedPast4GiB(const std::string& archive, const std::vector<std::string>& files) {
    RunCommand(
        WithFiles(Python() + " " + ShellQuote(ZipTool) + " padded " + ShellQuote(archive), files));
}

void MakeArchiveClaimingSize(const std::string& archive, const std::string& name,
                             unsigned long long size, const std::vector<std::string>& files,
                             unsigned long long dataBytes) {
    RunCommand(WithFiles(Python() + " " + ShellQuote(ZipTool) + " claims " + ShellQuote(archive) +
                             " " + ShellQuote(name) + " " + std::to_string(size) + " " +
                             std::to_string(dataBytes),
                         files));
}

bool UnzipTestPasses(const std::string& archive) {
    return RunCommand("unzip -tq " + ShellQuote(archive) + " >/dev/null 2>&1").ExitCode == 0;
}

void WriteFile(const std::string& path, std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Text-like bytes compress, as table files do.
        data[i] = static_cast<char>('a' + (state >> 16) % 16);
    }
    std::ofstream(path, std::ios::binary) << data;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
