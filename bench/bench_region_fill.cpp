// Region creation from a click in the outline mask (flood fill, RGNDATA,
// region from the data), against a plain read of every 64-bit word of the
// same mask in the same run. Two kinds of cell: one covering a square mask
// but for its black border, and a comb of one-pixel teeth with thousands of
// runs in every row; each in three sizes, to show the growth with the cell.
#include "model/MaskFloodFill.h"
#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

namespace {

// The thread's CPU time: other work on the machine does not count.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<Clock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

enum CellKind { kBigCell = 0, kComb = 1 };

struct Scene {
    CMonoBitmap mask;
    QPoint click;
    qint64 nCellPixels = 0;
};

// Rows of white with a black pixel at each end; the width a multiple of 8.
void WhiteRow(QImage& image, int y, uchar nPattern)
{
    uchar* pRow = image.scanLine(y);
    const int nWidth = image.width();
    std::memset(pRow, nPattern, static_cast<size_t>(nWidth / 8));
    pRow[0] &= 0x7F;
    pRow[(nWidth - 1) / 8] &= static_cast<uchar>(~(0x80 >> ((nWidth - 1) % 8)));
}

// kBigCell: an n x n mask that is one cell inside a black border.
// kComb: a 4096 x n mask; a cell of an 8-row spine under the top border with
// one-pixel teeth hanging from it at every odd x, 2,047 runs a row.
const Scene& GetScene(int nKind, int nSize)
{
    static std::map<std::pair<int, int>, Scene> scenes;
    Scene& scene = scenes[{ nKind, nSize }];
    if (!scene.mask.IsNull())
        return scene;
    const int nWidth = nKind == kBigCell ? nSize : 4096;
    const int nHeight = nSize;
    scene.mask.Create(nWidth, nHeight);
    QImage& image = scene.mask.GetImage();
    for (int y = 1; y < nHeight - 1; ++y)
        WhiteRow(image, y, nKind == kComb && y > 8 ? 0x55 : 0xFF);
    scene.click = nKind == kBigCell ? QPoint(nWidth / 2, nHeight / 2) : QPoint(nWidth / 2, 4);
    scene.nCellPixels = scene.mask.CountWhite();
    return scene;
}

quint64 PlainRead(const QImage& image)
{
    const uchar* p = image.constBits();
    const qsizetype nWords = image.sizeInBytes() / 8;
    quint64 nSum = 0;
    for (qsizetype i = 0; i < nWords; ++i) {
        quint64 nWord;
        std::memcpy(&nWord, p + i * 8, 8);
        nSum += nWord;
    }
    return nSum;
}

// Mean seconds of a plain read of the mask, over at least 50 ms of reads.
double PlainReadSeconds(const QImage& image)
{
    int nReads = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed {};
    do {
        benchmark::DoNotOptimize(PlainRead(image));
        ++nReads;
        elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::milliseconds(50) || nReads < 5);
    return std::chrono::duration<double>(elapsed).count() / nReads;
}

qint64 HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_RegionFromClick(benchmark::State& state)
{
    const Scene& scene = GetScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QImage& image = scene.mask.GetImage();
    const double dRead = PlainReadSeconds(image);

    // Memory the fill holds beyond its runs: a fresh fill object, measured
    // while it still keeps its buffers.
    double dWorkBits = 0;
    double dRunsMiB = 0;
    {
        const qint64 nBefore = HeapBytes();
        CMaskFloodFill fill;
        const QList<CMaskFloodFill::Run> runs = fill.FillRows(scene.mask, scene.click.x(), scene.click.y());
        const qint64 nRunBytes = runs.capacity() * static_cast<qint64>(sizeof(CMaskFloodFill::Run));
        dWorkBits = static_cast<double>(HeapBytes() - nBefore - nRunBytes) * 8 / (double(image.width()) * image.height());
        dRunsMiB = static_cast<double>(nRunBytes) / 1048576.0;
    }

    Clock::duration fill {};
    Clock::duration data {};
    Clock::duration region {};
    for (auto _ : state) {
        // A fill object per click, as the model makes one.
        CMaskFloodFill fillObject;
        const Clock::time_point t0 = Clock::now();
        const QList<CMaskFloodFill::Run> runs = fillObject.FillRows(scene.mask, scene.click.x(), scene.click.y());
        const Clock::time_point t1 = Clock::now();
        const QByteArray bytes = CMaskFloodFill::RegionData(runs);
        const Clock::time_point t2 = Clock::now();
        CRgn rgn;
        rgn.CreateFromData(bytes);
        const Clock::time_point t3 = Clock::now();
        benchmark::DoNotOptimize(rgn.GetRegion().rectCount());
        fill += t1 - t0;
        data += t2 - t1;
        region += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    const double dClick = Seconds(fill + data + region) / n;
    state.counters["click_ms"] = dClick * 1e3;
    state.counters["fill_ms"] = Seconds(fill) / n * 1e3;
    state.counters["rgndata_ms"] = Seconds(data) / n * 1e3;
    state.counters["region_ms"] = Seconds(region) / n * 1e3;
    state.counters["read_ms"] = dRead * 1e3;
    state.counters["x_read"] = dClick / dRead;
    state.counters["ns_per_cell_px"] = dClick * 1e9 / static_cast<double>(scene.nCellPixels);
    state.counters["cell_Mpx"] = static_cast<double>(scene.nCellPixels) / 1e6;
    state.counters["work_bits_per_px"] = dWorkBits;
    state.counters["runs_MiB"] = dRunsMiB;
}

void BM_PlainRead(benchmark::State& state)
{
    const Scene& scene = GetScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRead(scene.mask.GetImage()));
    state.counters["MiB"] = static_cast<double>(scene.mask.GetImage().sizeInBytes()) / 1048576.0;
}

void Sizes(benchmark::internal::Benchmark* pBenchmark)
{
    for (const int nSize : { 1024, 2048, 4096 })
        pBenchmark->Args({ kBigCell, nSize });
    for (const int nSize : { 512, 1024, 2048 })
        pBenchmark->Args({ kComb, nSize });
    pBenchmark->ArgNames({ "comb", "size" });
}

} // namespace

BENCHMARK(BM_PlainRead)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionFromClick)->Apply(Sizes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
