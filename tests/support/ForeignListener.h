#pragma once

#include <QString>
#include <sys/types.h>

// A process of another user (the account "nobody") listening on a local socket: as another
// account on the machine squats a socket name. Making one needs root, as these tests run.
class TForeignListener {
public:
    static constexpr uid_t ForeignUid = 65534;

    TForeignListener() = default;
    TForeignListener(const TForeignListener&) = delete;
    TForeignListener& operator=(const TForeignListener&) = delete;
    ~TForeignListener();

    // Binds the socket file at `path` and listens there as the other user. Returns why that is
    // not possible here, or "" once the listener is ready.
    QString Start(const QString& path);
    // True while a listener of the other user answers at the path.
    bool Listening() const;

private:
    QString Path;
    pid_t Child = -1;
};
