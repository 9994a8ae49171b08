// Download and send of a catalogue of 1,000 files of 10 KB in 10 folders over
// FTP on loopback (pyftpdlib), against a plain loop of Python's ftplib over
// one connection doing the same, in the same run. Wall-clock times (the
// server's work counts in both); the ratio is ftplib's time over ours.
// Also reports the peak resident memory the transfer adds.
#include "server/SendCatalogue.h"

#include "BenchMemory.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 100;
constexpr int kFileSize = 10 * 1024;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench pass");

void WriteCatalogue(const QString& strRoot)
{
    QByteArray content(kFileSize, Qt::Uninitialized);
    for (int nFolder = 0; nFolder < kFolders; ++nFolder) {
        const QString strFolder = strRoot + QStringLiteral("/group%1").arg(nFolder);
        QDir().mkpath(strFolder);
        for (int nFile = 0; nFile < kFilesPerFolder; ++nFile) {
            for (int i = 0; i < kFileSize; ++i)
                content[i] = char((i * 31 + nFile * 7 + nFolder) & 0xff);
            QFile file(strFolder + QStringLiteral("/t%1.ctp").arg(nFile, 3, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
    }
}

// The folder the servers serve, for the whole run.
const QString& ServerRoot()
{
    static const QTemporaryDir root;
    static const QString strPath = root.path();
    return strPath;
}

// A loopback address of its own for each transfer. Every data connection
// that the server closes first waits out TIME_WAIT for a minute on the
// server's address, and the server's next passive port is searched among
// those: the thousands left by one transfer would slow down the transfers
// after it on the same address, whoever makes them.
QString FreshLoopbackAddress()
{
    static const int nBase = QRandomGenerator::global()->bounded(16, 240);
    static int nUsed = 0;
    ++nUsed;
    return QStringLiteral("127.%1.%2.%3").arg(nBase).arg(nUsed / 250).arg(nUsed % 250 + 1);
}

// The test server of the FTP tests, serving the root on a fresh address for
// one transfer.
class CBenchServer {
public:
    CBenchServer()
        : m_strAddress(FreshLoopbackAddress())
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TV_SYSTEM_PYTHON),
                        { QStringLiteral(TV_FTP_TEST_SERVER), ServerRoot(), kUser, m_strAddress });
        m_process.waitForStarted();
        m_process.write(kPassword.toUtf8() + '\n');
        const QDeadlineTimer deadline(30000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(200);
        m_nPort = m_process.readLine().trimmed().mid(5).toInt();
    }
    ~CBenchServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    CBenchServer(const CBenchServer&) = delete;
    CBenchServer& operator=(const CBenchServer&) = delete;
    const QString& Address() const { return m_strAddress; }
    int Port() const { return m_nPort; }
    // The processor time the server has taken so far, all its threads.
    double CpuSeconds() const
    {
        qint64 nNanoseconds = 0;
        const QString strTasks = QStringLiteral("/proc/%1/task").arg(m_process.processId());
        for (const QString& strTask : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(strTasks + QLatin1Char('/') + strTask + QStringLiteral("/schedstat"));
            if (stat.open(QIODevice::ReadOnly))
                nNanoseconds += stat.readAll().split(' ').value(0).toLongLong();
        }
        return static_cast<double>(nNanoseconds) / 1e9;
    }

private:
    QString m_strAddress;
    QProcess m_process;
    int m_nPort = 0;
};

// A job of the given kind for the server's account.
template <typename Job>
Job JobFor(const CBenchServer& server)
{
    Job job;
    job.strAddress = server.Address();
    job.nPort = server.Port();
    job.strLogin = kUser;
    job.strPassword = kPassword;
    return job;
}

// Runs the transfer against a server of its own, adding its time to a sum
// and the server's processor time to another.
template <typename Transfer>
void Timed(double& dSeconds, double& dServerSeconds, Transfer transfer)
{
    const CBenchServer server;
    const double dServerStart = server.CpuSeconds();
    dSeconds += transfer(server);
    dServerSeconds += server.CpuSeconds() - dServerStart;
}

double RunReference(const CBenchServer& server, const QString& strMode, const QString& strLocal,
                    const QString& strServerFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TV_SYSTEM_PYTHON),
                  { QStringLiteral(TV_FTPLIB_REFERENCE), strMode, server.Address(), QString::number(server.Port()),
                    kUser, strLocal, strServerFolder });
    process.waitForStarted();
    process.write(kPassword.toUtf8() + '\n');
    process.closeWriteChannel();
    process.waitForFinished(600000);
    return process.readAllStandardOutput().trimmed().toDouble();
}

// Ours and the reference take turns at going first, so that a load that
// rises or falls during the run weighs on both alike.
void InTurn(int nRound, const std::function<void()>& ours, const std::function<void()>& reference)
{
    if (nRound % 2 == 1) {
        ours();
        reference();
    } else {
        reference();
        ours();
    }
}

int CountFiles(const QString& strRoot)
{
    int nCount = 0;
    QDirIterator it(strRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++nCount;
    }
    return nCount;
}

// Means over the iterations of ours and ftplib, their ratio and our peak.
void ReportCounters(benchmark::State& state, double dOurs, double dReference, qint64 nPeakBytes)
{
    const auto nIterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = dOurs * 1000 / nIterations;
    state.counters["ftplib_ms"] = dReference * 1000 / nIterations;
    state.counters["speedup"] = dReference / dOurs;
    state.counters["peak_extra_MiB"] = static_cast<double>(nPeakBytes) / (1024 * 1024);
}

// The server's processor time per iteration while serving us and ftplib.
void ReportServerCpu(benchmark::State& state, double dOurs, double dReference)
{
    const auto nIterations = static_cast<double>(state.iterations());
    state.counters["server_cpu_ours_ms"] = dOurs * 1000 / nIterations;
    state.counters["server_cpu_ftplib_ms"] = dReference * 1000 / nIterations;
}

void BM_Download(benchmark::State& state)
{
    const QString strServerFolder = QStringLiteral("/down");
    WriteCatalogue(ServerRoot() + strServerFolder);
    double dOurs = 0;
    double dReference = 0;
    double dServerOurs = 0;
    double dServerReference = 0;
    qint64 nPeakBytes = 0;
    int nRound = 0;
    for (auto _ : state) {
        QTemporaryDir local;
        DownloadOutcome outcome;
        double dSeconds = 0;
        InTurn(
            ++nRound,
            [&] {
                Timed(dSeconds, dServerOurs, [&](const CBenchServer& server) {
                    auto job = JobFor<DownloadJob>(server);
                    job.strServerFolder = strServerFolder;
                    job.strLocalFolder = local.filePath(QStringLiteral("ours")) + QLatin1Char('/');
                    CFtpSession session;
                    const PeakMeter meter;
                    const double dTook = Seconds([&] { outcome = DownloadCatalogue(job, session, DownloadReport()); });
                    nPeakBytes = std::max(nPeakBytes, meter.ExtraBytes());
                    return dTook;
                });
            },
            [&] {
                Timed(dReference, dServerReference, [&](const CBenchServer& server) {
                    return RunReference(server, QStringLiteral("download"), local.filePath(QStringLiteral("ref")),
                                        strServerFolder);
                });
            });
        if (outcome.result != DownloadResult::finished || outcome.nSkipped != 0
            || CountFiles(local.filePath(QStringLiteral("ours"))) != kFolders * kFilesPerFolder
            || CountFiles(local.filePath(QStringLiteral("ref"))) != kFolders * kFilesPerFolder) {
            state.SkipWithError("a download is incomplete");
            return;
        }
        dOurs += dSeconds;
        state.SetIterationTime(dSeconds);
    }
    ReportCounters(state, dOurs, dReference, nPeakBytes);
    ReportServerCpu(state, dServerOurs, dServerReference);
}

void BM_Send(benchmark::State& state)
{
    QTemporaryDir local;
    const QString strCatalogue = local.filePath(QStringLiteral("catalogue"));
    WriteCatalogue(strCatalogue);
    std::vector<SendFile> files;
    QDirIterator it(strCatalogue, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strFile = it.next();
        files.push_back(SendFile { strFile, ShownPathBelow(strFile, strCatalogue + QLatin1Char('/')) });
    }
    std::sort(files.begin(), files.end(),
              [](const SendFile& a, const SendFile& b) { return a.strLocalPath < b.strLocalPath; });
    double dOurs = 0;
    double dReference = 0;
    double dServerOurs = 0;
    double dServerReference = 0;
    qint64 nPeakBytes = 0;
    int nRound = 0;
    for (auto _ : state) {
        ++nRound;
        const QString strOurFolder = QStringLiteral("/up%1").arg(nRound);
        const QString strReferenceFolder = QStringLiteral("/ref%1").arg(nRound);
        SendOutcome outcome;
        double dSeconds = 0;
        InTurn(
            nRound,
            [&] {
                Timed(dSeconds, dServerOurs, [&](const CBenchServer& server) {
                    auto job = JobFor<SendJob>(server);
                    job.strLocalFolder = strCatalogue + QLatin1Char('/');
                    job.strServerFolder = strOurFolder;
                    job.files = files;
                    CFtpSession session;
                    const PeakMeter meter;
                    const double dTook = Seconds([&] { outcome = SendCatalogue(job, session, SendReport()); });
                    nPeakBytes = std::max(nPeakBytes, meter.ExtraBytes());
                    return dTook;
                });
            },
            [&] {
                Timed(dReference, dServerReference, [&](const CBenchServer& server) {
                    return RunReference(server, QStringLiteral("send"), strCatalogue, strReferenceFolder);
                });
            });
        if (outcome.result != SendResult::finished
            || CountFiles(ServerRoot() + strOurFolder) != kFolders * kFilesPerFolder
            || CountFiles(ServerRoot() + strReferenceFolder) != kFolders * kFilesPerFolder) {
            state.SkipWithError("a send is incomplete");
            return;
        }
        dOurs += dSeconds;
        state.SetIterationTime(dSeconds);
    }
    ReportCounters(state, dOurs, dReference, nPeakBytes);
    ReportServerCpu(state, dServerOurs, dServerReference);
}

} // namespace

// An even number of iterations, so that each side goes first equally often.
BENCHMARK(BM_Download)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Send)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
