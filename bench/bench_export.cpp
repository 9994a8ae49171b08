// Export of a large mosavelle for print: render at the template's size,
// scale to 8000 x 6000 and write as JPEG (quality 90), PNG and TIFF (LZW),
// against the plain path in the same run: the same render, QImage::scaled
// with smooth transformation and QImageWriter with the same format and
// settings (Qt's TIFF plugin for TIFF). Both write to a file in the same
// folder. Counters: the wall-clock and process CPU times and their ratios,
// and the peak resident memory each path adds (peak reset through
// /proc/self/clear_refs) against the rendered plus the output picture plus
// 10 %.
// The cancel latency: the time from a cancel in the middle of each step of
// the same export to ExportPicture's return on its worker thread.
#include "export/ExportPicture.h"
#include "model/TemplateModel.h"
#include "support/EncoderLookup.h"
#include "support/WorkControl.h"

#include "BenchMemory.h"
#include "BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kColumns = 25; // 25 x 20 = 500 regions
constexpr int kRows = 20;
const QSize kOutputSize(8000, 6000);

QImage Texture(int nSeed)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb((x * 4 + nSeed * 13) % 256, (y * 4 + x) % 256, (nSeed * 37 + y) % 256));
    return image;
}

// 500 cells, each a notched region with an ellipse outline, in 50 areas of
// 10, every area with a texture of its own.
std::unique_ptr<CTemplateModel> BuildModel()
{
    auto pModel = std::make_unique<CTemplateModel>();
    const int nCellW = kWidth / kColumns;
    const int nCellH = kHeight / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddEllipse(
            QRectF((i % kColumns) * nCellW + 5, (i / kColumns) * nCellH + 5, nCellW - 10, nCellH - 10));
        pModel->AppendOutline(std::move(pOutline));
    }
    pModel->BuildMask(kWidth - 20, kHeight - 20);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int nLeft = (i % kColumns) * nCellW;
        const int nTop = (i / kColumns) * nCellH;
        QRegion region(nLeft, nTop, nCellW, nCellH);
        region -= QRegion(nLeft + nCellW / 3, nTop, nCellW / 3, nCellH / 4);
        CRgn rgn;
        rgn.SetRegion(region);
        auto pRegion = std::make_unique<CRegion>();
        pRegion->SetRegion(&rgn);
        pModel->AppendRegion(std::move(pRegion));
    }
    for (int a = 0; a < kColumns * kRows / 10; ++a) {
        pModel->DeselectAllRegions();
        for (int i = a * 10; i < a * 10 + 10; ++i)
            pModel->GetRegion(i)->SetSelected(true);
        pModel->CreateAreaFromSelection(QString::asprintf("Area%2d", a + 1));
        pModel->SetAreaImage(a, Texture(a));
    }
    pModel->DeselectAllRegions();
    return pModel;
}

// CPU seconds of the whole process (every thread: Qt scales large pictures on several).
double ProcessCpuSeconds()
{
    timespec time {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

struct Format {
    const char* pszMime;
    const char* pszQtFormat;
    const char* pszExtension;
    EncoderParameters params;
    int nQtQuality;     // -1: Qt's default
    int nQtCompression; // -1: not set
};

const Format& GetFormat(int nIndex)
{
    static const Format formats[] = {
        { "image/jpeg", "jpeg", "jpg", { { EncoderParameterKind::Quality, 90 } }, 90, -1 },
        { "image/png", "png", "png", {}, -1, -1 },
        { "image/tiff",
          "tiff",
          "tif",
          { { EncoderParameterKind::Compression, kTiffCompressionLzw }, { EncoderParameterKind::ColorDepth, 24 } },
          -1,
          1 },
    };
    return formats[nIndex];
}

void BM_Export(benchmark::State& state)
{
    const Format& format = GetFormat(static_cast<int>(state.range(0)));
    auto pModel = BuildModel();
    {
        // The first render makes the fill bitmaps; both paths find them made.
        QImage warm(kWidth, kHeight, QImage::Format_RGB32);
        QPainter painter(&warm);
        pModel->Render(painter, true);
    }
    QUuid clsid;
    FindEncoderClsid(QString::fromLatin1(format.pszMime), clsid);
    QTemporaryDir dir;
    const QString strOurs = dir.filePath(QStringLiteral("ours.%1").arg(QLatin1String(format.pszExtension)));
    const QString strPlain = dir.filePath(QStringLiteral("plain.%1").arg(QLatin1String(format.pszExtension)));
    double dOurs = 0;
    double dPlain = 0;
    double dOursCpu = 0;
    double dPlainCpu = 0;
    double dOursPeak = 0;
    double dPlainPeak = 0;
    for (auto _ : state) {
        {
            const PeakMeter meter;
            const double dCpu = ProcessCpuSeconds();
            dOurs += Seconds([&] {
                const CResult<void> result =
                    ExportPicture(*pModel, kOutputSize, strOurs, clsid, &format.params, CWorkControl());
                if (!result)
                    state.SkipWithError(qPrintable(result.Failure().Message()));
            });
            dOursCpu += ProcessCpuSeconds() - dCpu;
            dOursPeak = std::max(dOursPeak, meter.ExtraMiB());
        }
        {
            const PeakMeter meter;
            const double dCpu = ProcessCpuSeconds();
            dPlain += Seconds([&] {
                QImage picture(kWidth, kHeight, QImage::Format_RGB32);
                {
                    QPainter painter(&picture);
                    pModel->Render(painter, true);
                }
                const QImage scaled = picture.scaled(kOutputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QImageWriter writer(strPlain, format.pszQtFormat);
                if (format.nQtQuality >= 0)
                    writer.setQuality(format.nQtQuality);
                if (format.nQtCompression >= 0)
                    writer.setCompression(format.nQtCompression);
                if (!writer.write(scaled))
                    state.SkipWithError(qPrintable(writer.errorString()));
            });
            dPlainCpu += ProcessCpuSeconds() - dCpu;
            dPlainPeak = std::max(dPlainPeak, meter.ExtraMiB());
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = dOurs / n * 1000;
    state.counters["plain_ms"] = dPlain / n * 1000;
    state.counters["ratio"] = dOurs / dPlain;
    state.counters["ours_cpu_ms"] = dOursCpu / n * 1000;
    state.counters["plain_cpu_ms"] = dPlainCpu / n * 1000;
    state.counters["cpu_ratio"] = dOursCpu / dPlainCpu;
    state.counters["ours_peak_MiB"] = dOursPeak;
    state.counters["plain_peak_MiB"] = dPlainPeak;
    const double dPictures = double(kWidth) * kHeight * 4 + double(kOutputSize.width()) * kOutputSize.height() * 4;
    state.counters["allowance_MiB"] = dPictures * 1.1 / (1024 * 1024);
    state.counters["ours_MB"] = double(QFile(strOurs).size()) / 1e6;
    state.counters["plain_MB"] = double(QFile(strPlain).size()) / 1e6;
}

// Cancels the PNG export of the model at 8000 x 6000 once the step has
// been under way for 30 ms (rendering: after its first piece; writing: after
// its first MiB) and times from the cancel to the export's return on its
// worker thread. Counters: latency_ms (mean), max_latency_ms.
void BM_ExportCancel(benchmark::State& state)
{
    static const QLatin1String steps[] = { kExportRendering, kExportScaling, kExportWriting };
    const QString strStep = steps[state.range(0)];
    auto pModel = BuildModel();
    QUuid clsid;
    FindEncoderClsid(QStringLiteral("image/png"), clsid);
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("cancelled.png"));
    double dTotal = 0;
    double dMax = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable reached;
        bool bReached = false;
        CWorkControl control([&](const QString& strStage, qint64 nDone, qint64) {
            const bool bUnderWay = strStep == kExportScaling || nDone > (strStep == kExportWriting ? 1 << 20 : 0);
            if (strStage != strStep || !bUnderWay)
                return;
            const std::lock_guard<std::mutex> lock(mutex);
            bReached = true;
            reached.notify_one();
        });
        std::chrono::steady_clock::time_point returned;
        bool bCancelled = false;
        std::thread worker([&] {
            bCancelled = ExportPicture(*pModel, kOutputSize, strPath, clsid, nullptr, control).IsCancelled();
            returned = std::chrono::steady_clock::now();
        });
        {
            std::unique_lock<std::mutex> lock(mutex);
            reached.wait(lock, [&] { return bReached; });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto cancelled = std::chrono::steady_clock::now();
        control.Cancel();
        worker.join();
        if (!bCancelled || QFile::exists(strPath))
            state.SkipWithError("the export was not cancelled");
        const double dSeconds = std::chrono::duration<double>(returned - cancelled).count();
        state.SetIterationTime(dSeconds);
        dTotal += dSeconds;
        dMax = std::max(dMax, dSeconds);
        // A cancelled scale finishes beside the next export: let it end first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["latency_ms"] = dTotal / static_cast<double>(state.iterations()) * 1000;
    state.counters["max_latency_ms"] = dMax * 1000;
}

} // namespace

BENCHMARK(BM_Export)->ArgName("jpeg0_png1_tiff2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportCancel)
    ->ArgName("render0_scale1_write2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
