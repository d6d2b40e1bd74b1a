#include "ForeignListener.h"

#include <QFile>
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool AddressFor(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

} // namespace

TForeignListener::~TForeignListener() {
    if (Child > 0) {
        ::kill(Child, SIGKILL);
        ::waitpid(Child, nullptr, 0);
    }
}

QString TForeignListener::Start(const QString& path) {
    if (::geteuid() != 0)
        return "a listener of another user needs root";
    sockaddr_un address{};
    if (!AddressFor(path, address))
        return "no socket path: " + path;
    int ready[2];
    if (::pipe(ready) != 0)
        return "no pipe";
    Child = ::fork();
    if (Child == 0) {
        // The file is made as root in the user's private folder; the socket listens as the
        // other user, which is whom its peers see.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::close(ready[0]);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::setgroups(0, nullptr) != 0 || ::setgid(ForeignUid) != 0 ||
            ::setuid(ForeignUid) != 0 || ::listen(fd, 16) != 0)
            ::_exit(1);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        // Takes every connection and drops it again, as a squatter that answers nothing does.
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            if (peer >= 0)
                ::close(peer);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = Child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started)
        return "the other user's listener did not start";
    Path = path;
    return {};
}

bool TForeignListener::Listening() const {
    sockaddr_un address{};
    if (Child <= 0 || !AddressFor(Path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool answers =
        fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ForeignUid;
    if (fd >= 0)
        ::close(fd);
    return answers;
}
