// Region creation from a click in the outline mask (flood fill, region,
// RGNDATA), against a classic scanline flood fill over a byte-per-pixel copy
// of the same mask in the same run, and against a plain read of every 64-bit
// word of the mask. Cells: one covering a square mask but for its black
// border; combs of one-pixel teeth, thousands of runs in every row; and
// diagonal hatching, where no two rows of the cell are alike.
#include "model/MaskFloodFill.h"
#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include <QCoreApplication>

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

namespace {

using Clock = ThreadCpuClock;

enum CellKind { kBigCell = 0, kComb = 1, kTeeth = 2, kHatch = 3 };

struct Scene {
    CMonoBitmap mask;
    QPoint click;
    qint64 nCellPixels = 0;
    // One byte per pixel, 1 white and 0 black, for the scanline reference.
    std::vector<uchar> bytes;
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
// kTeeth: an n x n mask, every other column a line, the teeth between them
// joined by one white row under the top border.
// kHatch: an n x n mask of two-pixel white strips running down to the left
// between three-pixel black ones (narrower ones would let the grown
// rectangles of a row touch and join), joined by a white row under the top border
// and a white column before the right one; each row is the one above moved
// by a pixel.
const Scene& GetScene(int nKind, int nSize)
{
    static std::map<std::pair<int, int>, Scene> scenes;
    Scene& scene = scenes[{ nKind, nSize }];
    if (!scene.mask.IsNull())
        return scene;
    const int nWidth = nKind == kComb ? 4096 : nSize;
    const int nHeight = nSize;
    scene.mask.Create(nWidth, nHeight);
    QImage& image = scene.mask.GetImage();
    for (int y = 1; y < nHeight - 1; ++y) {
        switch (nKind) {
        case kBigCell:
            WhiteRow(image, y, 0xFF);
            break;
        case kComb:
            WhiteRow(image, y, y > 8 ? 0x55 : 0xFF);
            break;
        case kTeeth:
            WhiteRow(image, y, y > 1 ? 0x55 : 0xFF);
            break;
        case kHatch:
            for (int x = 1; x < nWidth - 1; ++x)
                scene.mask.SetWhite(x, y, y == 1 || x == nWidth - 2 || (x + y) % 5 < 2);
            break;
        }
    }
    scene.click = nKind == kBigCell ? QPoint(nWidth / 2, nHeight / 2)
                  : nKind == kComb  ? QPoint(nWidth / 2, 4)
                                    : QPoint(nWidth / 2, 1);
    scene.nCellPixels = scene.mask.CountWhite();
    scene.bytes.resize(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight));
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            scene.bytes[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)] =
                scene.mask.IsWhite(x, y) ? 1 : 0;
    return scene;
}

// The classic scanline flood fill over one byte per pixel, as OpenCV's
// cv::floodFill does it (4-connected, fixed range): a stack of row segments,
// each with the segment it came from; a popped segment's rows are searched,
// the row it came from only where the segment overhangs its parent, and each
// white pixel found is widened to its whole run, filled and pushed. Pixels of
// value 1 become 2. Returns the number of pixels filled.
qint64 ScanlineFill(uchar* pImage, int nWidth, int nHeight, int x, int y)
{
    struct Segment {
        int nY, nLeft, nRight, nParentLeft, nParentRight, nDir;
    };
    uchar* pRow = pImage + static_cast<qsizetype>(y) * nWidth;
    if (pRow[x] != 1)
        return 0;
    int nLeft = x;
    int nRight = x;
    pRow[x] = 2;
    while (nLeft > 0 && pRow[nLeft - 1] == 1)
        pRow[--nLeft] = 2;
    while (nRight < nWidth - 1 && pRow[nRight + 1] == 1)
        pRow[++nRight] = 2;
    qint64 nFilled = nRight - nLeft + 1;
    std::vector<Segment> stack;
    stack.reserve(static_cast<size_t>(std::max(nWidth, nHeight)) * 2);
    stack.push_back({ y, nLeft, nRight, nRight + 1, nRight, 1 });
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const struct {
            int nDir, nFrom, nTo;
        } ranges[] = { { -s.nDir, s.nLeft, s.nRight },
                       { s.nDir, s.nLeft, s.nParentLeft - 1 },
                       { s.nDir, s.nParentRight + 1, s.nRight } };
        for (const auto& range : ranges) {
            const int nY = s.nY + range.nDir;
            if (static_cast<unsigned>(nY) >= static_cast<unsigned>(nHeight))
                continue;
            uchar* p = pImage + static_cast<qsizetype>(nY) * nWidth;
            for (int i = range.nFrom; i <= range.nTo; ++i) {
                if (p[i] != 1)
                    continue;
                int j = i;
                p[i] = 2;
                while (j > 0 && p[j - 1] == 1)
                    p[--j] = 2;
                while (i < nWidth - 1 && p[i + 1] == 1)
                    p[++i] = 2;
                nFilled += i - j + 1;
                stack.push_back({ nY, j, i, s.nLeft, s.nRight, -range.nDir });
            }
        }
    }
    return nFilled;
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

// Mean seconds of the scanline reference on the scene, over at least 100 ms
// of fills; the byte copy is restored between fills, untimed.
double ScanlineSeconds(const Scene& scene)
{
    const QImage& image = scene.mask.GetImage();
    std::vector<uchar> work(scene.bytes.size());
    int nFills = 0;
    Clock::duration elapsed {};
    do {
        std::memcpy(work.data(), scene.bytes.data(), work.size());
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(
            ScanlineFill(work.data(), image.width(), image.height(), scene.click.x(), scene.click.y()));
        elapsed += Clock::now() - start;
        ++nFills;
    } while (elapsed < std::chrono::milliseconds(100) || nFills < 5);
    return std::chrono::duration<double>(elapsed).count() / nFills;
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

// The click as the model makes it: a fill object of its own, the region
// straight from the fill.
void MakeRegion(const Scene& scene, CRgn& rgn)
{
    CMaskFloodFill fill;
    fill.FillRegion(scene.mask, scene.click.x(), scene.click.y(), rgn);
}

void BM_RegionFromClick(benchmark::State& state)
{
    const Scene& scene = GetScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QImage& image = scene.mask.GetImage();
    std::vector<uchar> work(scene.bytes);
    if (ScanlineFill(work.data(), image.width(), image.height(), scene.click.x(), scene.click.y())
        != scene.nCellPixels) {
        state.SkipWithError("the reference does not fill the cell");
        return;
    }
    const double dRead = PlainReadSeconds(image);
    const double dReference = ScanlineSeconds(scene);
    // The region is the one the RGNDATA of the fill's runs gives.
    {
        CRgn rgn;
        MakeRegion(scene, rgn);
        CMaskFloodFill fill;
        CRgn fromRuns;
        fromRuns.CreateFromData(
            CMaskFloodFill::RegionData(fill.FillRows(scene.mask, scene.click.x(), scene.click.y())));
        if (rgn.GetRegionData() != fromRuns.GetRegionData()) {
            state.SkipWithError("the region is not the cell's");
            return;
        }
    }

    // Memory the fill holds beyond the region it made: a fresh fill object,
    // measured while it still keeps its buffers.
    double dWorkBits = 0;
    {
        const qint64 nBefore = HeapBytes();
        CMaskFloodFill fill;
        CRgn rgn;
        fill.FillRegion(scene.mask, scene.click.x(), scene.click.y(), rgn);
        const qint64 nRegionBytes =
            rgn.GetRegion().rectCount() > 1 ? rgn.GetRegion().rectCount() * qint64(sizeof(QRect)) : 0;
        dWorkBits =
            static_cast<double>(HeapBytes() - nBefore - nRegionBytes) * 8 / (double(image.width()) * image.height());
    }

    Clock::duration region {};
    Clock::duration data {};
    qsizetype nRects = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        CRgn rgn;
        MakeRegion(scene, rgn);
        const Clock::time_point t1 = Clock::now();
        // The bytes a save writes for the region.
        const QByteArray bytes = rgn.GetRegionData();
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(bytes.constData());
        nRects = (bytes.size() - CRgn::kHeaderSize) / CRgn::kRectSize;
        region += t1 - t0;
        data += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    const double dClick = Seconds(region + data) / n;
    state.counters["click_ms"] = dClick * 1e3;
    state.counters["region_ms"] = Seconds(region) / n * 1e3;
    state.counters["rgndata_ms"] = Seconds(data) / n * 1e3;
    state.counters["scanline_ms"] = dReference * 1e3;
    state.counters["x_scanline"] = dClick / dReference;
    state.counters["read_ms"] = dRead * 1e3;
    state.counters["x_read"] = dClick / dRead;
    state.counters["ns_per_cell_px"] = dClick * 1e9 / static_cast<double>(scene.nCellPixels);
    state.counters["cell_Mpx"] = static_cast<double>(scene.nCellPixels) / 1e6;
    state.counters["rects"] = static_cast<double>(nRects);
    state.counters["work_bits_per_px"] = dWorkBits;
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
    for (const int nSize : { 1024, 2048 })
        pBenchmark->Args({ kTeeth, nSize });
    for (const int nSize : { 1024, 2048 })
        pBenchmark->Args({ kHatch, nSize });
    pBenchmark->ArgNames({ "cell", "size" });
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
