// Download and send of a catalogue of 1,000 files of 10 KB in 10 folders over
// FTP on loopback (pyftpdlib), against a plain loop of Python's ftplib over
// one connection doing the same, in the same run. Wall-clock times (the
// server's work is part of both); the ratio is ftplib's time over ours.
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

// The test server of the FTP tests, for the whole run.
class CBenchServer {
public:
    CBenchServer()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TV_SYSTEM_PYTHON),
                        { QStringLiteral(TV_FTP_TEST_SERVER), m_root.path(), kUser });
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
    int Port() const { return m_nPort; }
    QString Root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_nPort = 0;
};

CBenchServer& Server()
{
    static CBenchServer server;
    return server;
}

double RunReference(const QString& strMode, const QString& strLocal, const QString& strServerFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TV_SYSTEM_PYTHON),
                  { QStringLiteral(TV_FTPLIB_REFERENCE), strMode, QString::number(Server().Port()), kUser, strLocal,
                    strServerFolder });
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

void BM_Download(benchmark::State& state)
{
    const QString strServerFolder = QStringLiteral("/down");
    WriteCatalogue(Server().Root() + strServerFolder);
    double dOurs = 0;
    double dReference = 0;
    qint64 nPeakBytes = 0;
    int nRound = 0;
    for (auto _ : state) {
        QTemporaryDir local;
        DownloadJob job;
        job.strAddress = QStringLiteral("127.0.0.1");
        job.nPort = Server().Port();
        job.strLogin = kUser;
        job.strPassword = kPassword;
        job.strServerFolder = strServerFolder;
        job.strLocalFolder = local.filePath(QStringLiteral("ours")) + QLatin1Char('/');
        CFtpSession session;
        DownloadOutcome outcome;
        double dSeconds = 0;
        double dRef = 0;
        InTurn(++nRound, [&] {
            const PeakMeter meter;
            dSeconds = Seconds([&] { outcome = DownloadCatalogue(job, session, DownloadReport()); });
            nPeakBytes = std::max(nPeakBytes, meter.ExtraBytes());
        }, [&] {
            dRef = RunReference(QStringLiteral("download"), local.filePath(QStringLiteral("ref")), strServerFolder);
        });
        if (outcome.result != DownloadResult::finished || outcome.nSkipped != 0
            || CountFiles(local.filePath(QStringLiteral("ours"))) != kFolders * kFilesPerFolder
            || CountFiles(local.filePath(QStringLiteral("ref"))) != kFolders * kFilesPerFolder) {
            state.SkipWithError("a download is incomplete");
            return;
        }
        dOurs += dSeconds;
        dReference += dRef;
        state.SetIterationTime(dSeconds);
    }
    ReportCounters(state, dOurs, dReference, nPeakBytes);
}

void BM_Send(benchmark::State& state)
{
    QTemporaryDir local;
    const QString strCatalogue = local.filePath(QStringLiteral("catalogue"));
    WriteCatalogue(strCatalogue);
    SendJob job;
    job.strAddress = QStringLiteral("127.0.0.1");
    job.nPort = Server().Port();
    job.strLogin = kUser;
    job.strPassword = kPassword;
    job.strLocalFolder = strCatalogue + QLatin1Char('/');
    QDirIterator it(strCatalogue, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString strFile = it.next();
        job.files.push_back(SendFile { strFile, ShownPathBelow(strFile, job.strLocalFolder) });
    }
    std::sort(job.files.begin(), job.files.end(),
              [](const SendFile& a, const SendFile& b) { return a.strLocalPath < b.strLocalPath; });
    double dOurs = 0;
    double dReference = 0;
    qint64 nPeakBytes = 0;
    int nRound = 0;
    for (auto _ : state) {
        ++nRound;
        job.strServerFolder = QStringLiteral("/up%1").arg(nRound);
        CFtpSession session;
        SendOutcome outcome;
        double dSeconds = 0;
        double dRef = 0;
        InTurn(nRound, [&] {
            const PeakMeter meter;
            dSeconds = Seconds([&] { outcome = SendCatalogue(job, session, SendReport()); });
            nPeakBytes = std::max(nPeakBytes, meter.ExtraBytes());
        }, [&] {
            dRef = RunReference(QStringLiteral("send"), strCatalogue, QStringLiteral("/ref%1").arg(nRound));
        });
        if (outcome.result != SendResult::finished
            || CountFiles(Server().Root() + job.strServerFolder) != kFolders * kFilesPerFolder
            || CountFiles(Server().Root() + QStringLiteral("/ref%1").arg(nRound)) != kFolders * kFilesPerFolder) {
            state.SkipWithError("a send is incomplete");
            return;
        }
        dOurs += dSeconds;
        dReference += dRef;
        state.SetIterationTime(dSeconds);
    }
    ReportCounters(state, dOurs, dReference, nPeakBytes);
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
