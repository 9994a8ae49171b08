// Store and load of a 64 MiB content image through the packed container,
// against plain zlib compress/uncompress of the same bytes to and from the
// same kind of file, in the same run (CPU time of the process). Also reports
// each operation's peak extra resident memory next to the allowance content
// + its compressed size + 1 MiB.
#include "model/PackedArchive.h"

#include "BenchMemory.h"
#include "BenchZlib.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

namespace {

constexpr qint64 kContentSize = 64LL << 20;
constexpr qint64 kMiB = 1 << 20;
constexpr qint64 kChunk = 1024; // serialization writes and reads in small pieces

// Half runs of a few values (like mask rows), half noise (like JPEG data), in 4 KiB pieces.
const QByteArray& Content()
{
    static const QByteArray content = [] {
        QByteArray bytes(kContentSize, Qt::Uninitialized);
        quint32 nState = 2463534242u;
        for (qint64 nBlock = 0; nBlock < kContentSize; nBlock += 4096) {
            const bool bNoise = (nBlock / 4096) % 2 == 1;
            for (qint64 i = nBlock; i < nBlock + 4096; ++i) {
                nState ^= nState << 13;
                nState ^= nState >> 17;
                nState ^= nState << 5;
                bytes[i] = bNoise ? char(nState) : char((i / 97) % 3 == 0 ? 0xFF : nState % 4);
            }
        }
        return bytes;
    }();
    return content;
}

QString TempPath(const char* pszName)
{
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(pszName));
}

qint64 CompressedSize()
{
    static const qint64 nSize = ZlibCompress(Content()).size();
    return nSize;
}

// The compressed size is zlib's for zlib, the archive's data for the archive.
void ReportMemory(benchmark::State& state, qint64 nPeakExtra, qint64 nCompressed)
{
    state.counters["peak_extra_MiB"] = double(nPeakExtra) / kMiB;
    state.counters["allowance_MiB"] = double(kContentSize + nCompressed + kMiB) / kMiB;
    state.counters["compressed_MiB"] = double(nCompressed) / kMiB;
    state.counters["size_vs_zlib"] = double(nCompressed) / double(CompressedSize());
    state.SetBytesProcessed(state.iterations() * kContentSize);
}

qint64 ArchiveDataSize(const QString& strPath)
{
    return QFileInfo(strPath).size() - CPackedArchive::kHeaderSize;
}

void BM_ArchiveStore(benchmark::State& state)
{
    const QByteArray& content = Content();
    const QString strPath = TempPath("archive.ctp");
    qint64 nPeak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        QFile file(strPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
        for (qint64 nPos = 0; nPos < content.size(); nPos += kChunk)
            ar.Write(content.constData() + nPos, kChunk);
        ar.Close();
        file.close();
        nPeak = std::max(nPeak, meter.ExtraBytes());
    }
    ReportMemory(state, nPeak, ArchiveDataSize(strPath));
}

void BM_ZlibStore(benchmark::State& state)
{
    const QByteArray& content = Content();
    const QString strPath = TempPath("plain.z");
    qint64 nPeak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        uLongf nLength = compressBound(static_cast<uLong>(content.size()));
        QByteArray out(static_cast<qsizetype>(nLength), Qt::Uninitialized);
        compress(reinterpret_cast<Bytef*>(out.data()), &nLength, reinterpret_cast<const Bytef*>(content.constData()),
                 static_cast<uLong>(content.size()));
        QFile file(strPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(out.constData(), static_cast<qint64>(nLength));
        file.close();
        nPeak = std::max(nPeak, meter.ExtraBytes());
    }
    ReportMemory(state, nPeak, CompressedSize());
}

void BM_ArchiveLoad(benchmark::State& state)
{
    const QString strPath = TempPath("archive-load.ctp");
    {
        QFile file(strPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
        ar.Write(Content());
        ar.Close();
    }
    // The reader's own structures: filled from the archive in small pieces.
    QByteArray destination(kContentSize, '\0');
    qint64 nPeak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        QFile file(strPath);
        file.open(QIODevice::ReadOnly);
        CPackedArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
        for (qint64 nPos = 0; nPos < kContentSize; nPos += kChunk)
            ar.ReadExact(destination.data() + nPos, kChunk);
        ar.Close();
        nPeak = std::max(nPeak, meter.ExtraBytes());
    }
    if (destination != Content())
        state.SkipWithError("content differs");
    ReportMemory(state, nPeak, ArchiveDataSize(strPath));
}

void BM_ZlibLoad(benchmark::State& state)
{
    const QString strPath = TempPath("plain-load.z");
    {
        QFile file(strPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(ZlibCompress(Content()));
    }
    qint64 nPeak = 0;
    for (auto _ : state) {
        PeakMeter meter;
        QFile file(strPath);
        file.open(QIODevice::ReadOnly);
        const QByteArray compressed = file.readAll();
        QByteArray out(kContentSize, Qt::Uninitialized);
        uLongf nLength = static_cast<uLongf>(kContentSize);
        uncompress(reinterpret_cast<Bytef*>(out.data()), &nLength,
                   reinterpret_cast<const Bytef*>(compressed.constData()), static_cast<uLong>(compressed.size()));
        benchmark::DoNotOptimize(out.data());
        nPeak = std::max(nPeak, meter.ExtraBytes());
    }
    ReportMemory(state, nPeak, CompressedSize());
}

} // namespace

BENCHMARK(BM_ZlibStore)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_ArchiveStore)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibLoad)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();
BENCHMARK(BM_ArchiveLoad)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    // Large blocks straight from the system and back, so that resident
    // memory shows what each operation really holds.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    QCoreApplication app(argc, argv);
    Content();
    CompressedSize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
