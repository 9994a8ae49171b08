#pragma once

#include "server/FtpListing.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class CFetchedFile;
struct ServerAccount;
using CURL = void;
using CURLM = void;

// A listing that goes over either limit is refused: a server whose listing
// never ends must not grow the memory without bound.
constexpr qsizetype kFtpListingByteLimit = 16 * 1024 * 1024;
constexpr qsizetype kFtpListingLineLimit = 100000;

// Where a session connects through when the user asked for a proxy; without
// one, libcurl follows the proxy variables of the environment.
struct FtpProxy {
    bool bUse = false;
    QString strAddress;
    int nPort = 0;
};

// One FTP connection on libcurl: the control connection is kept open between
// requests. Passive mode (EPSV, falling back to PASV), binary transfers.
// Server paths are absolute, with "/". Every failure throws a
// CInternetException whose text holds curl's message and the server's last
// reply, never the password. Cancel() may be called from any thread: the
// running transfer stops within a fraction of a second and every later
// request fails until ResetCancel().
class CFtpSession {
public:
    CFtpSession();
    ~CFtpSession();
    CFtpSession(const CFtpSession&) = delete;
    CFtpSession& operator=(const CFtpSession&) = delete;

    // Logs in; the current folder becomes the login folder.
    void Connect(const ServerAccount& account, const FtpProxy& proxy);
    void Close();
    bool IsConnected() const { return m_bConnected; }
    // Whether the last Connect() reached the server and the server refused
    // the login; LoginReply() holds the server's answer then.
    bool LoginRefused() const { return m_bLoginRefused; }
    const QString& LoginReply() const { return m_strLoginReply; }
    const QString& Address() const { return m_strAddress; }

    // A folder without a leading "/" is taken from the login folder. Returns
    // false, keeping the current folder, when the server refuses to enter it.
    bool SetCurrentFolder(const QString& strFolder);
    const QString& GetCurrentFolder() const { return m_strCurrentFolder; }

    // A fresh listing of the current folder: MLSD where the server knows it,
    // LIST otherwise. A listing larger than kFtpListingByteLimit or with more
    // lines than kFtpListingLineLimit throws, naming the limit.
    std::vector<FtpEntry> ListCurrentFolder();

    // Streams the server file into a temporary file beside the local path and
    // renames it over the local path only once the whole file has arrived; on
    // any failure the temporary file is removed and an old local file is left
    // as it was.
    void Get(const QString& strServerPath, const QString& strLocalPath);
    // Streams the server file into the fetched file, which the caller
    // commits. Work that needs not hold up the transfer, as putting the
    // file fetched before in place, goes in whileWaiting: it runs once,
    // while the server works on the transfer's first command.
    void Fetch(const QString& strServerPath, CFetchedFile& fetched, const std::function<void()>& whileWaiting);
    // Streams the local file to the server path.
    void Put(const QString& strLocalPath, const QString& strServerPath);
    // Single commands; false when the server refuses (the reason is in LastReply()).
    bool Delete(const QString& strServerPath);
    bool MakeFolder(const QString& strServerPath);

    void Cancel();
    bool IsCancelled() const { return m_bCancel.load(); }
    void ResetCancel() { m_bCancel = false; }

    // The server's last reply line, for messages, and its three-digit code
    // (0 when there was no reply).
    const QString& LastReply() const { return m_strLastReply; }
    int LastReplyCode() const;

private:
    QByteArray UrlFor(const QString& strServerPath, bool bFolder) const;
    void PrepareRequest(const QByteArray& url);
    int Perform(const std::function<void()>& whileWaiting = {});
    bool WaitsOnSocket() const;
    [[noreturn]] void Throw(int nCode, const QString& strWhat) const;
    bool RunCommand(const QByteArray& command);
    QByteArray FetchListing(const char* pszCommand, int& nCode);
    QString Absolute(const QString& strFolder) const;

    static size_t OnHeader(char* pData, size_t nSize, size_t nCount, void* pSession);
    static int OnProgress(void* pSession, long long, long long, long long, long long);

    CURL* m_pEasy = nullptr;
    CURLM* m_pMulti = nullptr;
    std::mutex m_multiMutex; // Cancel() may wake the multi handle while Close() replaces it
    std::atomic<bool> m_bCancel { false };
    bool m_bConnected = false;
    bool m_bLoginRefused = false;
    bool m_bNoMlsd = false;
    QString m_strAddress;
    QByteArray m_baseUrl; // scheme, host and port
    QByteArray m_login;
    QByteArray m_password;
    FtpProxy m_proxy;
    QString m_strCurrentFolder;
    QString m_strLastReply;
    QString m_strLoginReply;
    char m_szError[256] {};
    // Sockets libcurl has open; touched only on the thread that runs the requests.
    std::vector<int> m_openSockets;
};

// What the user is told when the server refused the login: the server's own
// reply says why (a wrong password, an account that is not allowed in).
QString LoginRefusedText(const QString& strReply);

// Creates every folder along a server path, "/" first when the path begins
// with it; failures of the folders before the last are ignored (they exist
// already). Returns whether the last folder was created.
bool CreateFtpFolderChain(const QString& strPath, CFtpSession& session);
