#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What one upload came to.
enum class TSendOutcome {
    Sent,
    Aborted,       // the progress callback asked to stop
    FolderRefused, // the remote folder could neither be entered nor made
    FileRefused,   // the server would not store the file
    SourceUnreadable,
    ConnectFailed, // no connection or no login
    ConnectionLost,
    TimedOut,
};

// Settings that stay the same for a whole run.
struct TFtpSettings {
    std::string Proxy;
    std::string ProxyUserID;
    std::string ProxyPassword;
    bool Passive = true;
    int TimeoutSeconds = 30;
};

// One file to send.
struct TFtpUpload {
    std::string Host;
    int Port = 21;
    std::string User;
    std::string Password;
    std::string LocalFile;
    std::string TargetDir;
};

// An FTP connection through libcurl, kept open from one upload to the next. Uploads are binary
// and replace a remote file of the same name; a remote folder that cannot be entered is made
// (that one folder, not its parents) and entered again.
class TFtpSession {
public:
    // Called while a file is sent; returning false aborts the upload.
    using TProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

    explicit TFtpSession(const TFtpSettings& settings);
    ~TFtpSession();
    TFtpSession(const TFtpSession&) = delete;
    TFtpSession& operator=(const TFtpSession&) = delete;

    TSendOutcome Send(const TFtpUpload& upload, const TProgress& progress);

private:
    struct TCurl;
    std::unique_ptr<TCurl> Curl;
};

// The path part of an FTP URL for a file `name` in the remote folder `targetDir`: every folder
// and the name percent-encoded, a leading "/" of the folder kept as an absolute path ("%2F").
std::string FtpUrlPath(const std::string& targetDir, const std::string& name);
