#include "transfer/FtpSession.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>

namespace {

struct TEasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TEasy = std::unique_ptr<CURL, TEasyDeleter>;
using TUrl = std::unique_ptr<CURLU, TUrlDeleter>;
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string PercentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += Hex[c >> 4];
            encoded += Hex[c & 15];
        }
    }
    return encoded;
}

std::string NamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TSendOutcome OutcomeOf(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return TSendOutcome::Sent;
    case CURLE_ABORTED_BY_CALLBACK:
        return TSendOutcome::Aborted;
    case CURLE_REMOTE_ACCESS_DENIED:
        return TSendOutcome::FolderRefused;
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_QUOTE_ERROR:
        return TSendOutcome::FileRefused;
    case CURLE_READ_ERROR:
        return TSendOutcome::SourceUnreadable;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return TSendOutcome::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return TSendOutcome::ConnectionLost;
    default:
        // Unknown host or proxy, refused connection, refused login, a server that does not
        // speak FTP, a malformed host or port.
        return TSendOutcome::ConnectFailed;
    }
}

int XferInfo(void* data, curl_off_t, curl_off_t, curl_off_t total, curl_off_t done) {
    const auto& progress = *static_cast<const TFtpSession::TProgress*>(data);
    return progress(done, total) ? 0 : 1;
}

} // namespace

bool HasControlCharacter(std::string_view text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

struct TFtpSession::TCurl {
    TEasy Easy;
};

std::string FtpUrlPath(const std::string& targetDir, const std::string& name) {
    std::string folder;
    std::string_view rest = targetDir;
    if (!rest.empty() && rest.front() == '/') {
        folder = "%2F";
        rest.remove_prefix(1);
    }
    for (bool first = true; !rest.empty(); first = false) {
        const auto slash = rest.find('/');
        if (!first)
            folder += '/';
        folder += PercentEncode(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return folder.empty() ? "/" + PercentEncode(name) : "/" + folder + "/" + PercentEncode(name);
}

TFtpSession::TFtpSession(const TFtpSettings& settings) : Curl(std::make_unique<TCurl>()) {
    GlobalInit();
    Curl->Easy.reset(curl_easy_init());
    if (!Curl->Easy)
        throw std::runtime_error("libcurl could not be initialised.");
    ProxyRefused = HasControlCharacter(settings.Proxy) ||
                   HasControlCharacter(settings.ProxyUserID) ||
                   HasControlCharacter(settings.ProxyPassword);
    CURL* easy = Curl->Easy.get();
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    // One CWD to the whole folder, and on failure one MKD of that folder: parents are not made.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    curl_easy_setopt(easy, CURLOPT_FTPPORT, settings.Passive ? nullptr : "-");
    // An empty proxy also keeps proxies of the environment out.
    curl_easy_setopt(easy, CURLOPT_PROXY, settings.Proxy.c_str());
    if (!settings.Proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, settings.ProxyUserID.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, settings.ProxyPassword.c_str());
    }
    const long timeout = settings.TimeoutSeconds > 0 ? settings.TimeoutSeconds : 30;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, timeout * 1000);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &XferInfo);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

TFtpSession::~TFtpSession() = default;

TSendOutcome TFtpSession::Send(const TFtpUpload& upload, const TProgress& progress) {
    if (ProxyRefused || HasControlCharacter(upload.Host) || HasControlCharacter(upload.User) ||
        HasControlCharacter(upload.Password))
        return TSendOutcome::ConnectFailed;
    if (HasControlCharacter(upload.TargetDir))
        return TSendOutcome::FolderRefused;
    if (HasControlCharacter(NamePart(upload.LocalFile)))
        return TSendOutcome::NameRefused;
    TFile file(std::fopen(upload.LocalFile.c_str(), "rb"));
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return TSendOutcome::SourceUnreadable;

    TUrl url(curl_url());
    if (!url)
        return TSendOutcome::ConnectFailed;
    const std::string port = std::to_string(upload.Port);
    const std::string path = FtpUrlPath(upload.TargetDir, NamePart(upload.LocalFile));
    if (curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, upload.Host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK)
        return TSendOutcome::ConnectFailed;

    CURL* easy = Curl->Easy.get();
    curl_easy_setopt(easy, CURLOPT_CURLU, url.get());
    curl_easy_setopt(easy, CURLOPT_USERNAME, upload.User.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, upload.Password.c_str());
    curl_easy_setopt(easy, CURLOPT_READDATA, file.get());
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &progress);
    const CURLcode code = curl_easy_perform(easy);
    // The handle must not keep pointers to this call's URL, file and callback.
    curl_easy_setopt(easy, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(easy, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
    return OutcomeOf(code);
}
