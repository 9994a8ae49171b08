#include "server/FtpSession.h"

#include "platform/Exceptions.h"
#include "server/FetchedFile.h"
#include "settings/ConnectionSettings.h"
#include "support/StringSplit.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr long kConnectTimeoutSeconds = 20;
constexpr long kReplyTimeoutSeconds = 60;
// A transfer that moves less than this for the stall time counts as dead.
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 60;
// While libcurl waits on a socket the wait blocks until the socket is ready,
// libcurl's own timer runs out or Cancel() wakes it; this is only the longest
// wait before the loop looks again.
constexpr int kSocketPollMilliseconds = 1000;
// libcurl 7.88 does not always name a socket while a data connection is set
// up on a reused control connection, and only asks to be called again. With
// no socket to wait on, waits start at zero and double while nothing happens.
constexpr int kLongestIdlePollMilliseconds = 100;
constexpr int kCancelGraceMilliseconds = 200;

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlList {
    curl_slist* pList = nullptr;
    ~CurlList() { curl_slist_free_all(pList); }
    void Append(const QByteArray& line) { pList = curl_slist_append(pList, line.constData()); }
};

// A listing as it arrives, cut off at the first limit it reaches.
struct ListingBuffer {
    QByteArray data;
    qsizetype nLines = 0;
    bool bTooLarge = false;
    bool bTooManyLines = false;
};

size_t AppendToListing(char* pData, size_t nSize, size_t nCount, void* pBuffer)
{
    ListingBuffer& buffer = *static_cast<ListingBuffer*>(pBuffer);
    const auto nBytes = static_cast<qsizetype>(nSize * nCount);
    if (buffer.data.size() + nBytes > kFtpListingByteLimit) {
        buffer.bTooLarge = true;
        return 0; // ends the transfer with a write error
    }
    buffer.nLines += std::count(pData, pData + nBytes, '\n');
    if (buffer.nLines > kFtpListingLineLimit) {
        buffer.bTooManyLines = true;
        return 0;
    }
    buffer.data.append(pData, nBytes);
    return nSize * nCount;
}

size_t WriteToFetched(char* pData, size_t nSize, size_t nCount, void* pFetched)
{
    const auto nBytes = static_cast<qint64>(nSize * nCount);
    return static_cast<CFetchedFile*>(pFetched)->Write(pData, nBytes) ? nSize * nCount : 0;
}

size_t ReadFromFile(char* pData, size_t nSize, size_t nCount, void* pFile)
{
    const qint64 nRead = static_cast<QFile*>(pFile)->read(pData, static_cast<qint64>(nSize * nCount));
    return nRead < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(nRead);
}

// The open sockets are tracked so that a cancelled session can cut them.
curl_socket_t OpenSocket(void* pSockets, curlsocktype, curl_sockaddr* pAddress)
{
    const curl_socket_t socket = ::socket(pAddress->family, pAddress->socktype, pAddress->protocol);
    if (socket != CURL_SOCKET_BAD)
        static_cast<std::vector<int>*>(pSockets)->push_back(socket);
    return socket;
}

int CloseSocket(void* pSockets, curl_socket_t socket)
{
    std::vector<int>& sockets = *static_cast<std::vector<int>*>(pSockets);
    sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
    return ::close(socket);
}

} // namespace

CFtpSession::CFtpSession()
{
    InitCurlOnce();
    m_pEasy = curl_easy_init();
    m_pMulti = curl_multi_init();
}

CFtpSession::~CFtpSession()
{
    curl_multi_cleanup(m_pMulti);
    curl_easy_cleanup(m_pEasy);
    // The secret is not left behind in freed memory.
    m_password.fill('\0');
}

QString CFtpSession::Absolute(const QString& strFolder) const
{
    if (strFolder.startsWith(QLatin1Char('/')))
        return strFolder;
    QString strBase = m_strCurrentFolder;
    if (!strBase.endsWith(QLatin1Char('/')))
        strBase += QLatin1Char('/');
    return strBase + strFolder;
}

QByteArray CFtpSession::UrlFor(const QString& strServerPath, bool bFolder) const
{
    // "%2F" makes the path absolute (from the server's root, not the login
    // folder); every piece is escaped so that names with "#", "?" or "%" stay
    // names.
    QByteArray url = m_baseUrl + "/%2F";
    QStringList pieces = Absolute(strServerPath).split(QLatin1Char('/'));
    pieces.removeFirst();
    if (!pieces.isEmpty() && pieces.constLast().isEmpty())
        pieces.removeLast();
    QByteArrayList escaped;
    for (const QString& strPiece : pieces)
        escaped.append(QUrl::toPercentEncoding(strPiece));
    url += escaped.join('/');
    if (bFolder && !url.endsWith('/'))
        url += '/';
    return url;
}

void CFtpSession::PrepareRequest(const QByteArray& url)
{
    // A reset clears the options of the last request but keeps the open
    // connection, which lives in the multi handle's cache.
    curl_easy_reset(m_pEasy);
    m_szError[0] = '\0';
    m_strLastReply.clear();
    curl_easy_setopt(m_pEasy, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_pEasy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(m_pEasy, CURLOPT_USERNAME, m_login.constData());
    curl_easy_setopt(m_pEasy, CURLOPT_PASSWORD, m_password.constData());
    curl_easy_setopt(m_pEasy, CURLOPT_USERAGENT, "Tintovera");
    // Sessions run on worker threads: libcurl is not to touch the process's
    // signal handlers (sockets are written with MSG_NOSIGNAL anyway), which
    // also saves several system calls per call into libcurl.
    curl_easy_setopt(m_pEasy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_pEasy, CURLOPT_FTP_USE_EPSV, 1L);
    // The data connection goes to the control connection's address, never to
    // one a PASV reply names (a server behind address translation names its
    // inner one).
    curl_easy_setopt(m_pEasy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(m_pEasy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(m_pEasy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(m_pEasy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(m_pEasy, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplyTimeoutSeconds);
    curl_easy_setopt(m_pEasy, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
    curl_easy_setopt(m_pEasy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(m_pEasy, CURLOPT_ERRORBUFFER, m_szError);
    curl_easy_setopt(m_pEasy, CURLOPT_HEADERFUNCTION, &CFtpSession::OnHeader);
    curl_easy_setopt(m_pEasy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_pEasy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_pEasy, CURLOPT_XFERINFOFUNCTION, &CFtpSession::OnProgress);
    curl_easy_setopt(m_pEasy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_pEasy, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(m_pEasy, CURLOPT_OPENSOCKETDATA, &m_openSockets);
    curl_easy_setopt(m_pEasy, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
    curl_easy_setopt(m_pEasy, CURLOPT_CLOSESOCKETDATA, &m_openSockets);
    if (m_proxy.bUse) {
        const QByteArray proxy = m_proxy.strAddress.toUtf8();
        curl_easy_setopt(m_pEasy, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(m_pEasy, CURLOPT_PROXYPORT, static_cast<long>(m_proxy.nPort));
    }
    // Through an HTTP proxy, FTP itself runs in a CONNECT tunnel: a plain
    // HTTP proxy request could neither list folders nor upload.
    curl_easy_setopt(m_pEasy, CURLOPT_HTTPPROXYTUNNEL, 1L);
}

int CFtpSession::Perform(const std::function<void()>& whileWaiting)
{
    if (m_bCancel)
        return CURLE_ABORTED_BY_CALLBACK;
    curl_multi_add_handle(m_pMulti, m_pEasy);
    CURLcode result = CURLE_OK;
    int nIdleWait = 0;
    bool bWorkToDo = static_cast<bool>(whileWaiting);
    QDeadlineTimer cancelGrace(QDeadlineTimer::Forever);
    for (;;) {
        int nRunning = 0;
        if (curl_multi_perform(m_pMulti, &nRunning) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int nLeft = 0;
        bool bDone = false;
        while (CURLMsg* pMessage = curl_multi_info_read(m_pMulti, &nLeft)) {
            if (pMessage->msg == CURLMSG_DONE) {
                result = pMessage->data.result;
                bDone = true;
            }
        }
        if (bDone)
            break;
        // libcurl has sent what it can and waits for the server.
        if (bWorkToDo) {
            bWorkToDo = false;
            whileWaiting();
            continue;
        }
        // A cancel is left to the progress callback: an aborted transfer
        // drops its connection at once, whereas a handle taken out in the
        // middle of an upload would wait for the server's final reply. In
        // the states where libcurl calls no progress callback the handle is
        // taken out after a short grace.
        if (m_bCancel) {
            if (cancelGrace.isForever())
                cancelGrace.setRemainingTime(kCancelGraceMilliseconds);
            else if (cancelGrace.hasExpired()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
        int nWait = kSocketPollMilliseconds;
        if (m_bCancel)
            nWait = 1;
        else if (!WaitsOnSocket()) {
            nWait = nIdleWait;
            nIdleWait = std::min(std::max(1, nIdleWait * 2), kLongestIdlePollMilliseconds);
        } else
            nIdleWait = 0;
        curl_multi_poll(m_pMulti, nullptr, 0, nWait, nullptr);
    }
    curl_multi_remove_handle(m_pMulti, m_pEasy);
    return result;
}

bool CFtpSession::WaitsOnSocket() const
{
    // A socket above FD_SETSIZE is left out of the sets: the loop then takes
    // the short idle waits, in which curl_multi_poll still watches it.
    fd_set read;
    fd_set write;
    fd_set except;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&except);
    int nMaxSocket = -1;
    return curl_multi_fdset(m_pMulti, &read, &write, &except, &nMaxSocket) == CURLM_OK && nMaxSocket >= 0;
}

void CFtpSession::Throw(int nCode, const QString& strWhat) const
{
    QString strText = strWhat + QStringLiteral(": ");
    if (nCode == CURLE_ABORTED_BY_CALLBACK && m_bCancel)
        strText += QStringLiteral("cancelled");
    else
        strText += m_szError[0] ? QString::fromUtf8(m_szError)
                                : QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(nCode)));
    if (!m_strLastReply.isEmpty())
        strText += QStringLiteral("\nServer: ") + m_strLastReply;
    throw CInternetException(nCode, strText);
}

size_t CFtpSession::OnHeader(char* pData, size_t nSize, size_t nCount, void* pSession)
{
    // For FTP libcurl hands every reply line of the server to this callback.
    const QString strLine = QString::fromUtf8(pData, static_cast<qsizetype>(nSize * nCount)).trimmed();
    if (strLine.isEmpty())
        return nSize * nCount;
    CFtpSession& session = *static_cast<CFtpSession*>(pSession);
    session.m_strLastReply = strLine;
    // The server's refusal of the login; a goodbye after it must not take
    // its place.
    if (!session.m_bConnected && strLine.startsWith(QLatin1String("530")))
        session.m_strLoginReply = strLine;
    return nSize * nCount;
}

int CFtpSession::OnProgress(void* pSession, long long, long long, long long, long long)
{
    return static_cast<CFtpSession*>(pSession)->m_bCancel ? 1 : 0;
}

void CFtpSession::Connect(const ServerAccount& account, const FtpProxy& proxy)
{
    Close();
    m_bLoginRefused = false;
    m_strLoginReply.clear();
    m_strAddress = account.address;
    m_login = account.login.toUtf8();
    m_password = account.password.toUtf8();
    m_proxy = proxy;
    QString strHost = account.address.trimmed();
    // A literal IPv6 address needs its brackets in a URL.
    if (strHost.contains(QLatin1Char(':')) && !strHost.startsWith(QLatin1Char('[')))
        strHost = QLatin1Char('[') + strHost + QLatin1Char(']');
    m_baseUrl = "ftp://" + QUrl::toPercentEncoding(strHost, "[]:");
    const int nPort = static_cast<quint16>(account.port);
    if (nPort != 0)
        m_baseUrl += ':' + QByteArray::number(nPort);

    PrepareRequest(m_baseUrl + '/');
    curl_easy_setopt(m_pEasy, CURLOPT_NOBODY, 1L);
    const int nCode = Perform();
    if (nCode != CURLE_OK) {
        m_bLoginRefused = nCode == CURLE_LOGIN_DENIED && !m_bCancel;
        if (m_bLoginRefused && m_strLoginReply.isEmpty())
            m_strLoginReply = m_strLastReply;
        Throw(nCode, QStringLiteral("Can't connect to %1").arg(account.address));
    }
    char* pszEntry = nullptr;
    curl_easy_getinfo(m_pEasy, CURLINFO_FTP_ENTRY_PATH, &pszEntry);
    m_strCurrentFolder = pszEntry ? QString::fromUtf8(pszEntry) : QStringLiteral("/");
    if (!m_strCurrentFolder.startsWith(QLatin1Char('/')))
        m_strCurrentFolder.prepend(QLatin1Char('/'));
    m_bConnected = true;
}

void CFtpSession::Close()
{
    if (!m_bConnected)
        return;
    if (m_bCancel) {
        // A server that stopped answering would hold up the QUIT of a
        // graceful close: after a cancel the connections are cut instead.
        for (const int socket : m_openSockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    // Recreating the multi handle closes its cached control connection.
    std::lock_guard lock(m_multiMutex);
    curl_multi_cleanup(m_pMulti);
    m_pMulti = curl_multi_init();
    m_bConnected = false;
    m_bNoMlsd = false;
}

bool CFtpSession::SetCurrentFolder(const QString& strFolder)
{
    const QString strPath = Absolute(strFolder);
    PrepareRequest(UrlFor(strPath, true));
    curl_easy_setopt(m_pEasy, CURLOPT_NOBODY, 1L);
    if (Perform() != CURLE_OK)
        return false;
    m_strCurrentFolder = strPath;
    return true;
}

QByteArray CFtpSession::FetchListing(const char* pszCommand, int& nCode)
{
    ListingBuffer listing;
    PrepareRequest(UrlFor(m_strCurrentFolder, true));
    curl_easy_setopt(m_pEasy, CURLOPT_CUSTOMREQUEST, pszCommand);
    curl_easy_setopt(m_pEasy, CURLOPT_WRITEFUNCTION, &AppendToListing);
    curl_easy_setopt(m_pEasy, CURLOPT_WRITEDATA, &listing);
    nCode = Perform();
    if (listing.bTooLarge)
        throw CInternetException(CURLE_FILESIZE_EXCEEDED,
                                 QStringLiteral("The server's listing of %1 is larger than the limit of %2 MB.")
                                     .arg(m_strCurrentFolder)
                                     .arg(kFtpListingByteLimit / (1024 * 1024)));
    if (listing.bTooManyLines)
        throw CInternetException(CURLE_FILESIZE_EXCEEDED,
                                 QStringLiteral("The server's listing of %1 has more than the limit of %2 entries.")
                                     .arg(m_strCurrentFolder)
                                     .arg(kFtpListingLineLimit));
    return std::move(listing.data);
}

std::vector<FtpEntry> CFtpSession::ListCurrentFolder()
{
    int nCode = CURLE_OK;
    if (!m_bNoMlsd) {
        const QByteArray listing = FetchListing("MLSD", nCode);
        if (nCode == CURLE_OK)
            return ParseMlsdListing(listing);
        long nReply = 0;
        curl_easy_getinfo(m_pEasy, CURLINFO_RESPONSE_CODE, &nReply);
        // 500 to 504: the server does not know the command; anything else is
        // a real failure of the folder or the connection.
        if (m_bCancel || nReply < 500 || nReply > 504)
            Throw(nCode, QStringLiteral("Can't list %1").arg(m_strCurrentFolder));
        m_bNoMlsd = true;
    }
    const QByteArray listing = FetchListing("LIST", nCode);
    if (nCode != CURLE_OK)
        Throw(nCode, QStringLiteral("Can't list %1").arg(m_strCurrentFolder));
    return ParseListListing(listing);
}

void CFtpSession::Get(const QString& strServerPath, const QString& strLocalPath)
{
    CFetchedFile fetched(strLocalPath);
    Fetch(strServerPath, fetched, {});
    if (!fetched.Commit())
        throw CInternetException(CURLE_WRITE_ERROR,
                                 QStringLiteral("Can't write %1: %2").arg(strLocalPath, fetched.ErrorString()));
}

void CFtpSession::Fetch(const QString& strServerPath, CFetchedFile& fetched, const std::function<void()>& whileWaiting)
{
    PrepareRequest(UrlFor(strServerPath, false));
    curl_easy_setopt(m_pEasy, CURLOPT_WRITEFUNCTION, &WriteToFetched);
    curl_easy_setopt(m_pEasy, CURLOPT_WRITEDATA, &fetched);
    // Saves the SIZE round trip per file; the end of the data connection
    // together with the server's 226 tells that the file is complete.
    curl_easy_setopt(m_pEasy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    // The temporary is made while the server prepares the transfer too.
    const int nCode = Perform([&] {
        if (whileWaiting)
            whileWaiting();
        fetched.Open();
    });
    // A temporary that cannot be made is why the data could not be written.
    if ((nCode == CURLE_OK || nCode == CURLE_WRITE_ERROR) && !fetched.Open())
        throw CInternetException(CURLE_WRITE_ERROR,
                                 QStringLiteral("Can't write %1: %2").arg(fetched.Target(), fetched.ErrorString()));
    if (nCode != CURLE_OK)
        Throw(nCode, QStringLiteral("Can't fetch %1").arg(strServerPath));
}

void CFtpSession::Put(const QString& strLocalPath, const QString& strServerPath)
{
    QFile file(strLocalPath);
    if (!file.open(QIODevice::ReadOnly))
        throw CInternetException(CURLE_READ_ERROR,
                                 QStringLiteral("Can't read %1: %2").arg(strLocalPath, file.errorString()));
    PrepareRequest(UrlFor(strServerPath, false));
    curl_easy_setopt(m_pEasy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_pEasy, CURLOPT_READFUNCTION, &ReadFromFile);
    curl_easy_setopt(m_pEasy, CURLOPT_READDATA, &file);
    curl_easy_setopt(m_pEasy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    const int nCode = Perform();
    if (nCode != CURLE_OK)
        Throw(nCode, QStringLiteral("Can't send %1").arg(strServerPath));
}

int CFtpSession::LastReplyCode() const
{
    const QStringView code = QStringView(m_strLastReply).left(3);
    bool bNumber = false;
    const int nCode = code.toInt(&bNumber);
    return bNumber && code.size() == 3 ? nCode : 0;
}

bool CFtpSession::RunCommand(const QByteArray& command)
{
    // "*" lets curl go on when the server refuses: a refused command would
    // otherwise cost the control connection. The reply decides instead.
    CurlList commands;
    commands.Append('*' + command);
    PrepareRequest(m_baseUrl + '/');
    curl_easy_setopt(m_pEasy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_pEasy, CURLOPT_QUOTE, commands.pList);
    const int nCode = Perform();
    if (nCode != CURLE_OK)
        return false;
    return m_strLastReply.startsWith(QLatin1Char('2'));
}

bool CFtpSession::Delete(const QString& strServerPath)
{
    return RunCommand("DELE " + Absolute(strServerPath).toUtf8());
}

bool CFtpSession::MakeFolder(const QString& strServerPath)
{
    return RunCommand("MKD " + Absolute(strServerPath).toUtf8());
}

void CFtpSession::Cancel()
{
    m_bCancel = true;
    std::lock_guard lock(m_multiMutex);
    curl_multi_wakeup(m_pMulti);
}

QString LoginRefusedText(const QString& strReply)
{
    if (strReply.isEmpty())
        return QStringLiteral("The server refused the login.");
    return QStringLiteral("The server refused the login: %1").arg(strReply);
}

bool CreateFtpFolderChain(const QString& strPath, CFtpSession& session)
{
    // A leading "/" gives an empty first piece, so "/" itself is tried first.
    QStringList pieces;
    SplitToArray(strPath, QStringLiteral("/"), pieces);
    bool bResult = false;
    QString strPrefix;
    for (const QString& strPiece : pieces) {
        strPrefix += strPiece + QLatin1Char('/');
        bResult = session.MakeFolder(strPrefix);
    }
    return bResult;
}
