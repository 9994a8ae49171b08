// The texture browser on a folder of photographs: 100 x 75 cells, a viewport
// of 5 x 4 cells (500 x 300), 1600 x 1200 JPEG textures (one made here,
// copied under distinct names), 20, 200 and 2,000 files.
// - BM_LoadFolderToFirstPaint: LoadFolder and the repaint that follows, on a
//   control that has never seen the folder;
// - BM_VisibleThumbnails: from LoadFolder until every visible cell shows its
//   thumbnail, against a plain single-threaded loop of QImageReader::read over
//   the files of the visible cells, in the same iteration;
// - BM_ScrollThroughAndBack: row by row to the end and back, each step waiting
//   for the visible thumbnails; counts the decodes against the distinct files
//   shown, and the cache's bytes per entry.
#include "catalog/TextureBrowser.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

constexpr int kCellWidth = 100;
constexpr int kCellHeight = 75;
const QSize kViewport(500, 300);

// A photograph-like texture: smooth shading with grain, so that the JPEG
// has the size of a real one.
QByteArray TextureJpeg()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-24, 24);
    for (int y = 0; y < image.height(); ++y) {
        auto* pRow = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = grain(random);
            pRow[x] = qRgb(std::clamp(x / 8 + n, 0, 255), std::clamp(y / 6 + n, 0, 255),
                           std::clamp(128 + (x + y) % 64 + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// A folder of nFiles copies of the texture, made once per size.
const QString& Folder(int nFiles)
{
    static QTemporaryDir root;
    static std::map<int, QString> folders;
    QString& strFolder = folders[nFiles];
    if (!strFolder.isEmpty())
        return strFolder;
    static const QByteArray jpeg = TextureJpeg();
    strFolder = root.filePath(QString::number(nFiles)) + QLatin1Char('/');
    QDir().mkpath(strFolder);
    for (int i = 0; i < nFiles; ++i) {
        QFile file(strFolder + QStringLiteral("texture%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
    return strFolder;
}

// A control shown at the size that leaves a 500 x 300 viewport once the
// folder of nFiles is loaded (the scroll bar shows beyond 4 rows).
std::unique_ptr<CTextureBrowser> ShownBrowser(int nFiles)
{
    auto pBrowser = std::make_unique<CTextureBrowser>();
    pBrowser->setFrameShape(QFrame::NoFrame);
    pBrowser->SetCellSize(kCellWidth, kCellHeight);
    const int nBar = nFiles > 20 ? pBrowser->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    pBrowser->resize(kViewport + QSize(nBar, 0));
    pBrowser->show();
    QCoreApplication::processEvents();
    return pBrowser;
}

void WaitForVisibleThumbnails(CTextureBrowser& browser)
{
    while (!browser.AreVisibleThumbnailsReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    browser.viewport()->repaint();
}

void BM_LoadFolderToFirstPaint(benchmark::State& state)
{
    const int nFiles = static_cast<int>(state.range(0));
    const QString& strFolder = Folder(nFiles);
    for (auto _ : state) {
        auto pBrowser = ShownBrowser(nFiles);
        state.SetIterationTime(Seconds([&] {
            pBrowser->LoadFolder(strFolder, QStringLiteral("*.jpg"));
            pBrowser->viewport()->repaint();
        }));
        // The scroll bar is laid out by a queued call: check the size after it.
        QCoreApplication::processEvents();
        if (pBrowser->GetCount() != nFiles || pBrowser->viewport()->size() != kViewport)
            state.SkipWithError("wrong folder or size");
    }
    state.counters["jpeg_bytes"] = static_cast<double>(QFileInfo(strFolder + QStringLiteral("texture0000.jpg")).size());
}

void BM_VisibleThumbnails(benchmark::State& state)
{
    const int nFiles = static_cast<int>(state.range(0));
    const QString& strFolder = Folder(nFiles);
    double dPlain = 0;
    double dOurs = 0;
    for (auto _ : state) {
        auto pBrowser = ShownBrowser(nFiles);
        const double dSeconds = Seconds([&] {
            pBrowser->LoadFolder(strFolder, QStringLiteral("*.jpg"));
            WaitForVisibleThumbnails(*pBrowser);
        });
        state.SetIterationTime(dSeconds);
        dOurs += dSeconds;

        // The files of the 5 x 4 visible cells, read whole one after the other.
        const int nVisible = std::min(nFiles, 20);
        dPlain += Seconds([&] {
            for (int i = 0; i < nVisible; ++i) {
                QImageReader reader(strFolder + QStringLiteral("texture%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
                benchmark::DoNotOptimize(reader.read());
            }
        });
        if (pBrowser->GetCount() != nFiles || pBrowser->viewport()->size() != kViewport)
            state.SkipWithError("wrong folder or size");
    }
    const double dIterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = dOurs / dIterations * 1000;
    state.counters["plain_read_ms"] = dPlain / dIterations * 1000;
    state.counters["plain_vs_ours"] = dPlain / dOurs;
}

void BM_ScrollThroughAndBack(benchmark::State& state)
{
    const int nFiles = static_cast<int>(state.range(0));
    const QString& strFolder = Folder(nFiles);
    for (auto _ : state) {
        auto pBrowser = ShownBrowser(nFiles);
        pBrowser->LoadFolder(strFolder, QStringLiteral("*.jpg"));
        QCoreApplication::processEvents();
        if (pBrowser->viewport()->size() != kViewport)
            state.SkipWithError("wrong size");
        QScrollBar* pBar = pBrowser->verticalScrollBar();
        std::set<int> shown;
        auto step = [&](int nRow) {
            pBar->setValue(nRow);
            WaitForVisibleThumbnails(*pBrowser);
            const int nFirst = 5 * nRow;
            for (int i = nFirst; i < std::min(nFiles, nFirst + 5 * 5); ++i)
                shown.insert(i);
        };
        state.SetIterationTime(Seconds([&] {
            for (int nRow = 0; nRow <= pBar->maximum(); ++nRow)
                step(nRow);
            for (int nRow = pBar->maximum(); nRow >= 0; --nRow)
                step(nRow);
        }));
        state.counters["decodes"] = pBrowser->GetDecodeCount();
        state.counters["files_shown"] = static_cast<double>(shown.size());
        state.counters["bytes_per_entry"] =
            static_cast<double>(pBrowser->GetCacheBytes()) / std::max(1, pBrowser->GetCacheEntryCount());
        if (pBrowser->GetDecodeCount() != static_cast<int>(shown.size()))
            state.SkipWithError("a file was decoded twice, or a shown one never");
    }
}

} // namespace

BENCHMARK(BM_LoadFolderToFirstPaint)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleThumbnails)->Arg(20)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollThroughAndBack)
    ->Arg(20)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#include "BenchWidgetsMain.h"
