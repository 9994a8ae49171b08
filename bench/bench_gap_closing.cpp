// Region creation from a click with the gaps in the lines closed, against the
// plain click (no gap closing) on the same mask at the same point in the same
// run, and against the plain click on the same drawing drawn without its gaps
// (the cell alone, which is what a gap-closing click should cost). Drawings:
// a 4096 x 4096 grid of 256-pixel cells whose walls have 3-pixel gaps, with a
// ring broken by 2 pixels in each cell; and one 4096 x 4096 cell crossed by
// lines whose gaps are too wide to close, so every click fills it all.
#include "model/GapClosingFill.h"
#include "model/MaskFloodFill.h"
#include "platform/MonoBitmap.h"
#include "platform/Rgn.h"

#include <QCoreApplication>

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <utility>

namespace {

using Clock = ThreadCpuClock;

enum DrawingKind { kGrid = 0, kBigCell = 1 };

constexpr int kSize = 4096;
constexpr int kCell = 256;

struct Drawing {
    CMonoBitmap mask;
    CMonoBitmap sealed; // the same lines without their gaps
    QPoint click;
};

void Black(QImage& image, int x, int y)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixel(x, y, 0);
}

// Walls two pixels thick between the cells, each with a gap of nGap pixels
// in its middle, and a ring in each cell broken by nRingGap pixels.
void DrawGrid(QImage& image, int nGap, int nRingGap)
{
    for (int nLine = 0; nLine <= kSize; nLine += kCell) {
        for (int t = 0; t < 2; ++t) {
            const int c = std::min(nLine, kSize - 2) + t;
            for (int i = 0; i < kSize; ++i) {
                const int nInCell = i % kCell;
                const bool bGap = nLine > 0 && nLine < kSize && nInCell >= kCell / 2 && nInCell < kCell / 2 + nGap;
                if (!bGap) {
                    Black(image, c, i);
                    Black(image, i, c);
                }
            }
        }
    }
    constexpr double kPi = 3.14159265358979323846;
    const double dRadius = 70;
    for (int nCellY = 0; nCellY < kSize / kCell; ++nCellY) {
        for (int nCellX = 0; nCellX < kSize / kCell; ++nCellX) {
            const double cx = nCellX * kCell + kCell / 2.0;
            const double cy = nCellY * kCell + kCell / 2.0;
            for (int i = 0; i < 4096; ++i) {
                const double a = 2 * kPi * i / 4096;
                const int x = static_cast<int>(std::lround(cx + dRadius * std::cos(a)));
                const int y = static_cast<int>(std::lround(cy + dRadius * std::sin(a)));
                // The break sits where the ring runs straight down, on its right.
                if (x >= cx + dRadius - 1 && y >= cy && y < cy + nRingGap)
                    continue;
                Black(image, x, y);
            }
        }
    }
}

// One cell inside a black border, crossed in the middle both ways by lines
// with 40-pixel gaps every 512 pixels.
void DrawBigCell(QImage& image)
{
    for (int i = 0; i < kSize; ++i) {
        Black(image, i, 0);
        Black(image, i, kSize - 1);
        Black(image, 0, i);
        Black(image, kSize - 1, i);
        if (i % 512 >= 40) {
            Black(image, kSize / 2, i);
            Black(image, i, kSize / 2);
        }
    }
}

const Drawing& GetDrawing(int nKind)
{
    static std::map<int, Drawing> drawings;
    Drawing& drawing = drawings[nKind];
    if (!drawing.mask.IsNull())
        return drawing;
    for (CMonoBitmap* pMask : { &drawing.mask, &drawing.sealed }) {
        pMask->Create(kSize, kSize);
        QImage& image = pMask->GetImage();
        image.fill(1);
        if (nKind == kGrid)
            DrawGrid(image, pMask == &drawing.mask ? 3 : 0, pMask == &drawing.mask ? 2 : 0);
        else
            DrawBigCell(image);
    }
    // In the ring of a cell near the middle, left of its circle.
    drawing.click = nKind == kGrid ? QPoint(8 * kCell + 30, 8 * kCell + kCell / 2) : QPoint(kSize / 4, kSize / 4);
    return drawing;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Mean seconds of the plain click as the model makes it (a fill object of
// its own), over at least 100 ms.
double PlainClickSeconds(const CMonoBitmap& mask, QPoint click)
{
    int nClicks = 0;
    Clock::duration elapsed {};
    do {
        const Clock::time_point start = Clock::now();
        CMaskFloodFill fill;
        CRgn rgn;
        fill.FillRegion(mask, click.x(), click.y(), rgn);
        elapsed += Clock::now() - start;
        ++nClicks;
    } while (elapsed < std::chrono::milliseconds(100) || nClicks < 5);
    return Seconds(elapsed) / nClicks;
}

// Mean seconds of the first click of a gap size on a mask: the closing included.
double FirstClickSeconds(const CMonoBitmap& mask, QPoint click, int nGap)
{
    int nClicks = 0;
    Clock::duration elapsed {};
    do {
        CGapClosingFill fill;
        const Clock::time_point start = Clock::now();
        CRgn rgn;
        fill.FillRegion(mask, click.x(), click.y(), nGap, rgn);
        elapsed += Clock::now() - start;
        ++nClicks;
    } while (elapsed < std::chrono::milliseconds(200) || nClicks < 3);
    return Seconds(elapsed) / nClicks;
}

void BM_GapClick(benchmark::State& state)
{
    const int nKind = static_cast<int>(state.range(0));
    const int nGap = static_cast<int>(state.range(1));
    const Drawing& drawing = GetDrawing(nKind);
    const QPoint click = drawing.click;

    // The gap-closing click keeps to its cell on the grid and fills the big cell whole.
    CGapClosingFill fill;
    {
        CRgn rgn;
        if (!fill.FillRegion(drawing.mask, click.x(), click.y(), nGap, rgn)) {
            state.SkipWithError("the click made no region");
            return;
        }
        const QRect box = rgn.GetRgnBox();
        const bool bInCell = box.width() <= kCell + 2 && box.height() <= kCell + 2;
        if (nKind == kGrid && nGap >= 3 && !bInCell) {
            state.SkipWithError("the click leaked out of its cell");
            return;
        }
        if (nKind == kBigCell && box.width() < kSize - 2) {
            state.SkipWithError("the click did not fill the big cell");
            return;
        }
    }
    const double dPlain = PlainClickSeconds(drawing.mask, click);
    const double dSealed = PlainClickSeconds(drawing.sealed, click);
    const double dFirst = nGap > 0 ? FirstClickSeconds(drawing.mask, click, nGap) : 0;
    double dClose = 0;
    if (nGap > 0) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(CGapClosingFill::CloseLines(drawing.mask, (nGap + 1) / 2).GetWidth());
        dClose = Seconds(Clock::now() - start);
    }

    Clock::duration elapsed {};
    qint64 nPixels = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CRgn rgn;
        fill.FillRegion(drawing.mask, click.x(), click.y(), nGap, rgn);
        elapsed += Clock::now() - start;
        nPixels = rgn.GetPixelCount();
    }
    const double dClick = Seconds(elapsed) / static_cast<double>(state.iterations());
    state.counters["click_ms"] = dClick * 1e3;
    state.counters["plain_ms"] = dPlain * 1e3;
    state.counters["x_plain"] = dClick / dPlain;
    state.counters["sealed_ms"] = dSealed * 1e3;
    state.counters["x_sealed"] = dClick / dSealed;
    state.counters["first_ms"] = dFirst * 1e3;
    state.counters["close_ms"] = dClose * 1e3;
    state.counters["region_Mpx"] = static_cast<double>(nPixels) / 1e6;
}

void Cases(benchmark::internal::Benchmark* pBenchmark)
{
    for (const int nKind : { kGrid, kBigCell })
        for (const int nGap : { 0, 4, 8, 16 })
            pBenchmark->Args({ nKind, nGap });
    pBenchmark->ArgNames({ "drawing", "gap" });
}

} // namespace

BENCHMARK(BM_GapClick)->Apply(Cases)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
