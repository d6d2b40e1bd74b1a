// A reader run in a child process: the rows come back through a pipe, and a crash or an endless
// loop of the library that reads ends only the child.
#include "exchange/ChildProcessReader.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <new>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long the reading process may compute before it is stopped.
constexpr rlim_t kReadSeconds = 60;
// How long the reading process may send nothing: a child that waits for ever (on a lock that
// another thread of the program held when it was forked) uses no time of the processor.
constexpr int kSilentSeconds = 2 * kReadSeconds;

// The rows as bytes for the pipe from the reading process: counts and lengths as 32-bit
// numbers, each value with a byte that says whether it is there.
void putNumber(std::string& out, size_t n) {
    auto v = static_cast<std::uint32_t>(n);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void putText(std::string& out, const std::string& text) {
    putNumber(out, text.size());
    out += text;
}
std::string serialized(const TImportRows& rows) {
    std::string out;
    putText(out, rows.Note);
    putNumber(out, rows.Titles.size());
    for (const std::string& title : rows.Titles)
        putText(out, title);
    putNumber(out, rows.Rows.size());
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        putNumber(out, static_cast<size_t>(rows.RowNumbers[r]));
        putNumber(out, rows.Rows[r].size());
        for (const TImportValue& value : rows.Rows[r]) {
            out += value ? '\1' : '\0';
            putText(out, value.value_or(""));
        }
    }
    return out;
}

class TBytesReader {
public:
    explicit TBytesReader(const std::string& bytes) : bytes_(bytes) {}
    size_t Number() {
        std::uint32_t v = 0;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    std::string Text() {
        size_t size = Number();
        return std::string(take(size), size);
    }
    char Byte() { return *take(1); }

private:
    const char* take(size_t size) {
        if (size > bytes_.size() - at_)
            throw std::runtime_error("cut short");
        at_ += size;
        return bytes_.data() + at_ - size;
    }
    const std::string& bytes_;
    size_t at_ = 0;
};

TImportRows deserialized(const std::string& bytes) {
    TBytesReader in(bytes);
    TImportRows rows;
    rows.Note = in.Text();
    for (size_t n = in.Number(); n > 0; --n)
        rows.Titles.push_back(in.Text());
    for (size_t n = in.Number(); n > 0; --n) {
        rows.RowNumbers.push_back(static_cast<int>(in.Number()));
        std::vector<TImportValue>& row = rows.Rows.emplace_back();
        for (size_t cells = in.Number(); cells > 0; --cells) {
            bool there = in.Byte() != 0;
            std::string text = in.Text();
            row.emplace_back(there ? TImportValue(std::move(text)) : std::nullopt);
        }
    }
    return rows;
}

bool writeAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// What the child sends until it closes the pipe; false as soon as it has sent nothing for
// kSilentSeconds.
bool readAll(int fd, std::string& bytes) {
    char buf[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        int got = ::poll(&ready, 1, kSilentSeconds * 1000);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return false;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        bytes.append(buf, static_cast<size_t>(n));
    }
}

} // namespace

// The child hands back the rows ("R"), the error ("E"), or that memory ran out ("M").
TImportRows ReadInChildProcess(const std::function<TImportRows()>& read, const std::string& path,
                               const std::string& limit) {
    auto refused = [&](const std::string& why) {
        return std::runtime_error("Die Datei \"" + path + "\" " + why + ": " + limit);
    };
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw refused("kann nicht gelesen werden");
    pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw refused("kann nicht gelesen werden");
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // A file that sends the reader round in circles is stopped; a crash leaves no core file.
        rlimit cpu{kReadSeconds, kReadSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        std::string out;
        try {
            out = "R" + serialized(read());
        } catch (const std::bad_alloc&) {
            out = "M";
        } catch (const std::exception& e) {
            out = std::string("E") + e.what();
        } catch (...) {
            out = "E";
        }
        ::_exit(writeAll(pipeFds[1], out) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    auto reaped = [child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    };
    std::string answer;
    try {
        if (!readAll(pipeFds[0], answer))
            ::kill(child, SIGKILL);
    } catch (...) { // out of memory here: the child's answer is not wanted any more
        ::kill(child, SIGKILL);
        ::close(pipeFds[0]);
        reaped();
        throw;
    }
    ::close(pipeFds[0]);
    int status = reaped();
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        throw refused("ist beschädigt: das Lesen wurde nach " + std::to_string(kReadSeconds) +
                      " Sekunden abgebrochen");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty())
        throw refused("ist beschädigt und kann nicht gelesen werden");
    if (answer[0] == 'E')
        throw std::runtime_error(answer.substr(1));
    if (answer[0] == 'M')
        throw refused("kann nicht gelesen werden: der Arbeitsspeicher reicht nicht");
    try {
        return deserialized(answer.substr(1));
    } catch (const std::exception&) {
        throw refused("kann nicht gelesen werden");
    }
}
