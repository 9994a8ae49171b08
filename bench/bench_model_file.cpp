// Save and load of a large model (4000 x 3000 mask, 2,000 regions, 2,000
// outlines of 50 points, 100 areas of which 50 carry a 512 x 512 fill)
// through the packed container, against the work that cannot be avoided:
// zlib deflate of the same content plus the 50 JPEG encodes (save), and zlib
// inflate plus the 50 JPEG decodes (load), timed in the same run.
#include "app/PackedArchive.h"
#include "model/TemplateModel.h"
#include "platform/JpegEncoder.h"
#include "support/Prompter.h"

#include "BenchPrompter.h"
#include "BenchTiming.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRegions = 2000;
constexpr int kOutlines = 2000;
constexpr int kOutlinePoints = 50;
constexpr int kAreas = 100;
constexpr int kFills = 50;
constexpr int kFillSize = 512;

// A texture-like picture: smooth shading with fine noise, so JPEG has real work.
QImage Texture(int nSeed)
{
    QImage image(kFillSize, kFillSize, QImage::Format_RGB32);
    quint32 nState = 0x9E3779B9u * static_cast<quint32>(nSeed + 1);
    for (int y = 0; y < kFillSize; ++y) {
        auto* pRow = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kFillSize; ++x) {
            nState = nState * 1664525u + 1013904223u;
            const int nNoise = static_cast<int>(nState >> 28);
            pRow[x] = qRgb((x + nSeed * 7) % 256, (y * 2 + nNoise) % 256, ((x ^ y) + nNoise * 3) % 256);
        }
    }
    return image;
}

// Cells of a 50 x 40 grid: mask lines, one region and one outline per cell.
std::unique_ptr<CTemplateModel> BuildModel()
{
    auto pModel = std::make_unique<CTemplateModel>();
    CMonoBitmap& mask = pModel->GetMask();
    mask.Create(kWidth, kHeight);
    QImage& bits = mask.GetImage();
    bits.fill(1);
    const int nCellW = kWidth / 50;
    const int nCellH = kHeight / 40;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; x += (y % nCellH == 0) ? 1 : nCellW)
            bits.setPixel(x, y, 0);
    for (int i = 0; i < kRegions; ++i) {
        const int nLeft = (i % 50) * nCellW + 1;
        const int nTop = (i / 50) * nCellH + 1;
        // A cell with a notch, so the region has a few bands.
        QRegion region(nLeft, nTop, nCellW - 1, nCellH - 1);
        region -= QRegion(nLeft + nCellW / 3, nTop + nCellH / 3, nCellW / 3, nCellH / 3);
        CRgn rgn;
        rgn.SetRegion(region);
        auto pRegion = std::make_unique<CRegion>();
        pRegion->SetRegion(&rgn);
        pModel->AppendRegion(std::move(pRegion));
    }
    for (int i = 0; i < kOutlines; ++i) {
        QList<QPointF> points;
        const QPointF centre((i % 50) * nCellW + nCellW / 2.0, (i / 50) * nCellH + nCellH / 2.0);
        for (int k = 0; k < kOutlinePoints; ++k) {
            const double a = 2 * M_PI * k / kOutlinePoints;
            points.append(centre + QPointF(std::cos(a) * nCellW / 3.0, std::sin(a) * nCellH / 3.0));
        }
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddPolygon(points);
        pOutline->AssignDefaultName();
        pModel->AppendOutline(std::move(pOutline));
    }
    CBenchPrompter prompter;
    const CPrompterScope scope(prompter);
    for (int a = 0; a < kAreas; ++a) {
        pModel->DeselectAllRegions();
        for (int i = a * (kRegions / kAreas); i < (a + 1) * (kRegions / kAreas); ++i)
            pModel->GetRegion(i)->SetSelected(true);
        pModel->CreateAreaFromSelection();
    }
    for (int a = 0; a < kFills; ++a)
        pModel->SetAreaImage(a * 2, Texture(a));
    return pModel;
}

CTemplateModel& Model()
{
    static std::unique_ptr<CTemplateModel> pModel = BuildModel();
    return *pModel;
}

QString FilePath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("large.ctp"));
}

void SaveModel()
{
    QFile file(FilePath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
    Model().Serialize(ar);
    ar.Close();
}

// The content image of the saved file, for the references.
QByteArray ContentImage()
{
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000);
    Model().Serialize(ar);
    ar.Close();
    return content;
}

void BM_SaveModel(benchmark::State& state)
{
    Model();
    double dSave = 0;
    double dZlib = 0;
    double dJpeg = 0;
    const QByteArray content = ContentImage();
    for (auto _ : state) {
        dSave += Seconds(SaveModel);
        dJpeg += Seconds([] {
            for (int a = 0; a < kFills; ++a)
                benchmark::DoNotOptimize(EncodeJpeg(*Model().GetArea(a * 2)->GetFillImage(), 100));
        });
        dZlib += Seconds([&content] {
            uLongf nLength = compressBound(static_cast<uLong>(content.size()));
            QByteArray out(static_cast<qsizetype>(nLength), Qt::Uninitialized);
            compress(reinterpret_cast<Bytef*>(out.data()), &nLength,
                     reinterpret_cast<const Bytef*>(content.constData()), static_cast<uLong>(content.size()));
            benchmark::DoNotOptimize(out.data());
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_ms"] = dSave / n * 1000;
    state.counters["jpeg_ms"] = dJpeg / n * 1000;
    state.counters["zlib_ms"] = dZlib / n * 1000;
    state.counters["ratio"] = dSave / (dJpeg + dZlib);
    state.counters["content_MiB"] = content.size() / 1048576.0;
}

void BM_LoadModel(benchmark::State& state)
{
    SaveModel();
    QFile file(FilePath());
    file.open(QIODevice::ReadOnly);
    const QByteArray packed = file.readAll();
    const QByteArray content = ContentImage();
    QList<QByteArray> jpegs;
    for (int a = 0; a < kFills; ++a)
        jpegs.append(EncodeJpeg(*Model().GetArea(a * 2)->GetFillImage(), 100));
    double dLoad = 0;
    double dZlib = 0;
    double dJpeg = 0;
    for (auto _ : state) {
        dLoad += Seconds([] {
            CTemplateModel model;
            model.LoadFile(FilePath());
            benchmark::DoNotOptimize(model.GetRegionCount());
        });
        dJpeg += Seconds([&jpegs] {
            for (const QByteArray& jpeg : jpegs)
                benchmark::DoNotOptimize(QImage::fromData(jpeg));
        });
        dZlib += Seconds([&packed, &content] {
            QByteArray out(content.size(), Qt::Uninitialized);
            uLongf nLength = static_cast<uLongf>(out.size());
            uncompress(reinterpret_cast<Bytef*>(out.data()), &nLength,
                       reinterpret_cast<const Bytef*>(packed.constData()) + 12, static_cast<uLong>(packed.size() - 12));
            benchmark::DoNotOptimize(out.data());
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = dLoad / n * 1000;
    state.counters["jpeg_ms"] = dJpeg / n * 1000;
    state.counters["zlib_ms"] = dZlib / n * 1000;
    state.counters["ratio"] = dLoad / (dJpeg + dZlib);
}

} // namespace

BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
