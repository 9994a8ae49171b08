// Documents through the packed container on a real file, each against
// plain zlib on the same content, timed in the same run (CPU time of the
// process):
// - save and load of a large model (4000 x 3000 mask, 2,000 regions, 2,000
//   outlines of 50 points, 100 areas of which 50 carry a 512 x 512 fill),
//   against zlib deflate plus the 50 JPEG encodes (save) and zlib inflate
//   plus the 50 JPEG decodes (load);
// - load plus save of a mosavelle (4000 x 3000, 1,200 regions, one 512 x 512
//   fill), as `tintovera-cli edit FILE -o OUT` does with no action, against
//   zlib uncompress plus compress of its content;
// - the container alone on the content image of each document, against zlib
//   compress and uncompress of the same bytes.
#include "model/PackedArchive.h"
#include "model/TemplateModel.h"
#include "platform/JpegEncoder.h"

#include "BenchZlib.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <ctime>
#include <functional>

namespace {

// The CPU time the process spends on one piece of work, in every thread (Qt
// may draw or scale on its own threads), page faults included; other work
// on the machine does not count.
double Seconds(const std::function<void()>& work)
{
    const auto now = [] {
        timespec ts {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    const double dStart = now();
    work();
    return now() - dStart;
}

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRegions = 2000;
constexpr int kOutlines = 2000;
constexpr int kOutlinePoints = 50;
constexpr int kAreas = 100;
constexpr int kFills = 50;
constexpr int kFillSize = 512;

// The mosavelle: a 40 x 30 grid of 100 x 100 cells, a region and an
// ellipse outline per cell, 12 areas of 100 regions, the first with a fill.
constexpr int kMosavelleColumns = 40;
constexpr int kMosavelleRows = 30;
constexpr int kMosavelleAreas = 12;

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

// A template of the benchmark size without regions, outlines or areas: a
// white mask with black grid lines along every cell's top and left edge. It
// is read from a body, the one way a model takes its size besides BuildMask.
std::unique_ptr<CTemplateModel> GridTemplate(int nCellW, int nCellH)
{
    CMonoBitmap mask;
    mask.Create(kWidth, kHeight);
    QImage& bits = mask.GetImage();
    bits.fill(1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; x += (y % nCellH == 0) ? 1 : nCellW)
            bits.setPixel(x, y, 0);
    QByteArray body;
    {
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000);
        ar.Write(QByteArrayLiteral("TINTOVERA"));
        // No preview, an empty name, no areas, outlines, strings or regions.
        ar << quint32(0) << QString() << quint32(0) << quint32(0) << quint32(0) << quint32(0);
        ar << quint32(kWidth) << quint32(kHeight);
        ar.Write(mask.GetFileHeader());
        ar.Write(mask.GetFileBits());
        ar.Close();
    }
    auto pModel = std::make_unique<CTemplateModel>();
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000);
    pModel->Serialize(ar);
    return pModel;
}

// A cell with a notch, so the region has a few bands.
void AppendNotchedRegion(CTemplateModel& model, int nLeft, int nTop, int nCellW, int nCellH)
{
    QRegion region(nLeft, nTop, nCellW - 1, nCellH - 1);
    region -= QRegion(nLeft + nCellW / 3, nTop + nCellH / 3, nCellW / 3, nCellH / 3);
    CRgn rgn;
    rgn.SetRegion(region);
    auto pRegion = std::make_unique<CRegion>();
    pRegion->SetRegion(&rgn);
    model.AppendRegion(std::move(pRegion));
}

// Areas of consecutive regions, as many as the count says, named as the name question proposes.
void GroupRegions(CTemplateModel& model, int nAreas)
{
    const int nPerArea = model.GetRegionCount() / nAreas;
    for (int a = 0; a < nAreas; ++a) {
        model.DeselectAllRegions();
        for (int i = a * nPerArea; i < (a + 1) * nPerArea; ++i)
            model.GetRegion(i)->SetSelected(true);
        model.CreateAreaFromSelection(QString::asprintf("Area%2d", a + 1));
    }
    model.DeselectAllRegions();
}

// Cells of a 50 x 40 grid: mask lines, one region and one outline per cell.
std::unique_ptr<CTemplateModel> BuildModel()
{
    const int nCellW = kWidth / 50;
    const int nCellH = kHeight / 40;
    auto pModel = GridTemplate(nCellW, nCellH);
    for (int i = 0; i < kRegions; ++i)
        AppendNotchedRegion(*pModel, (i % 50) * nCellW + 1, (i / 50) * nCellH + 1, nCellW, nCellH);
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
    GroupRegions(*pModel, kAreas);
    for (int a = 0; a < kFills; ++a)
        pModel->SetAreaImage(a * 2, Texture(a));
    return pModel;
}

CTemplateModel& Model()
{
    static std::unique_ptr<CTemplateModel> pModel = BuildModel();
    return *pModel;
}

QString FilePath(const char* pszName)
{
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(pszName));
}

void SaveModel(CTemplateModel& model, const QString& strPath)
{
    QFile file(strPath);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
    model.Serialize(ar);
    ar.Close();
}

// The content image of the model's file, for the references.
QByteArray ContentImage(CTemplateModel& model)
{
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000);
    model.Serialize(ar);
    ar.Close();
    return content;
}

// The mosavelle file, written once by the program.
QString MosavellePath()
{
    static const QString strPath = [] {
        const int nCellW = kWidth / kMosavelleColumns;
        const int nCellH = kHeight / kMosavelleRows;
        const std::unique_ptr<CTemplateModel> pModel = GridTemplate(nCellW, nCellH);
        CTemplateModel& model = *pModel;
        for (int i = 0; i < kMosavelleColumns * kMosavelleRows; ++i) {
            const int nLeft = (i % kMosavelleColumns) * nCellW + 1;
            const int nTop = (i / kMosavelleColumns) * nCellH + 1;
            AppendNotchedRegion(model, nLeft, nTop, nCellW, nCellH);
            auto pOutline = std::make_unique<COutline>();
            pOutline->GetPath().AddEllipse(QRectF(nLeft + 10, nTop + 10, nCellW - 20, nCellH - 20));
            pOutline->AssignDefaultName();
            model.AppendOutline(std::move(pOutline));
        }
        GroupRegions(model, kMosavelleAreas);
        model.SetAreaImage(0, Texture(0));
        const QString strFile = FilePath("mosavelle.clr");
        SaveModel(model, strFile);
        return strFile;
    }();
    return strPath;
}

QByteArray ZlibUncompress(const QByteArray& compressed, qsizetype nContentSize)
{
    QByteArray out(nContentSize, Qt::Uninitialized);
    uLongf nLength = static_cast<uLongf>(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &nLength, reinterpret_cast<const Bytef*>(compressed.constData()),
               static_cast<uLong>(compressed.size()));
    return out;
}

void BM_SaveModel(benchmark::State& state)
{
    Model();
    const QString strPath = FilePath("large.ctp");
    double dSave = 0;
    double dZlib = 0;
    double dJpeg = 0;
    const QByteArray content = ContentImage(Model());
    for (auto _ : state) {
        dSave += Seconds([&strPath] { SaveModel(Model(), strPath); });
        dJpeg += Seconds([] {
            for (int a = 0; a < kFills; ++a)
                benchmark::DoNotOptimize(EncodeJpeg(*Model().GetArea(a * 2)->GetFillImage(), 100));
        });
        dZlib += Seconds([&content] { benchmark::DoNotOptimize(ZlibCompress(content).data()); });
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
    const QString strPath = FilePath("large-load.ctp");
    SaveModel(Model(), strPath);
    const QByteArray content = ContentImage(Model());
    const QByteArray compressed = ZlibCompress(content);
    QList<QByteArray> jpegs;
    for (int a = 0; a < kFills; ++a)
        jpegs.append(EncodeJpeg(*Model().GetArea(a * 2)->GetFillImage(), 100));
    double dLoad = 0;
    double dZlib = 0;
    double dJpeg = 0;
    for (auto _ : state) {
        dLoad += Seconds([&strPath] {
            CTemplateModel model;
            model.LoadFile(strPath);
            benchmark::DoNotOptimize(model.GetRegionCount());
        });
        dJpeg += Seconds([&jpegs] {
            for (const QByteArray& jpeg : jpegs)
                benchmark::DoNotOptimize(QImage::fromData(jpeg));
        });
        dZlib += Seconds(
            [&compressed, &content] { benchmark::DoNotOptimize(ZlibUncompress(compressed, content.size()).data()); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = dLoad / n * 1000;
    state.counters["jpeg_ms"] = dJpeg / n * 1000;
    state.counters["zlib_ms"] = dZlib / n * 1000;
    state.counters["ratio"] = dLoad / (dJpeg + dZlib);
}

// Load and save with no change in between, against zlib uncompress plus
// compress of the content.
void BM_EditMosavelle(benchmark::State& state)
{
    const QString strPath = MosavellePath();
    const QString strOut = FilePath("mosavelle-out.clr");
    QByteArray content;
    {
        CTemplateModel model;
        model.LoadFile(strPath);
        content = ContentImage(model);
    }
    const QByteArray compressed = ZlibCompress(content);
    double dLoad = 0;
    double dSave = 0;
    double dZlib = 0;
    for (auto _ : state) {
        CTemplateModel model;
        dLoad += Seconds([&] { model.LoadFile(strPath); });
        dSave += Seconds([&] { SaveModel(model, strOut); });
        dZlib += Seconds([&] {
            benchmark::DoNotOptimize(ZlibUncompress(compressed, content.size()).data());
            benchmark::DoNotOptimize(ZlibCompress(content).data());
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = dLoad / n * 1000;
    state.counters["save_ms"] = dSave / n * 1000;
    state.counters["zlib_ms"] = dZlib / n * 1000;
    state.counters["ratio"] = (dLoad + dSave) / dZlib;
    state.counters["content_MiB"] = content.size() / 1048576.0;
    state.counters["file_KiB"] = QFileInfo(strOut).size() / 1024.0;
    state.counters["zlib_KiB"] = compressed.size() / 1024.0;
}

// The container alone on a document's content image (0: the large model,
// 1: the mosavelle), against zlib on the same bytes, both to and from a real
// file: storing is writing the content into the archive and closing it,
// against compress and one write; loading is opening the archive until its
// content can be read, against one read and uncompress.
void BM_ContainerOnDocument(benchmark::State& state)
{
    QByteArray content;
    if (state.range(0) == 0) {
        content = ContentImage(Model());
    } else {
        CTemplateModel model;
        model.LoadFile(MosavellePath());
        content = ContentImage(model);
    }
    const QString strPacked = FilePath("container.ctp");
    const QString strPlain = FilePath("container.z");
    double dStore = 0;
    double dLoad = 0;
    double dZlibStore = 0;
    double dZlibLoad = 0;
    bool bSame = true;
    for (auto _ : state) {
        dStore += Seconds([&] {
            QFile file(strPacked);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
            ar.Write(content);
            ar.Close();
        });
        dZlibStore += Seconds([&] {
            QFile file(strPlain);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(ZlibCompress(content));
        });
        dLoad += Seconds([&] {
            QFile file(strPacked);
            file.open(QIODevice::ReadOnly);
            CPackedArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
            benchmark::DoNotOptimize(ar.BytesRemaining());
        });
        dZlibLoad += Seconds([&] {
            QFile file(strPlain);
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(ZlibUncompress(file.readAll(), content.size()).data());
        });
    }
    {
        QFile file(strPacked);
        file.open(QIODevice::ReadOnly);
        CPackedArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
        bSame = ar.ReadBlock(ar.BytesRemaining()) == content;
    }
    if (!bSame)
        state.SkipWithError("content differs");
    const double n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = dStore / n * 1000;
    state.counters["zlib_store_ms"] = dZlibStore / n * 1000;
    state.counters["store_speedup"] = dZlibStore / dStore;
    state.counters["load_ms"] = dLoad / n * 1000;
    state.counters["zlib_load_ms"] = dZlibLoad / n * 1000;
    state.counters["load_speedup"] = dZlibLoad / dLoad;
    state.counters["content_MiB"] = content.size() / 1048576.0;
    state.counters["size_ratio"] =
        double(QFileInfo(strPacked).size() - CPackedArchive::kHeaderSize) / double(QFileInfo(strPlain).size());
}

} // namespace

BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditMosavelle)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ContainerOnDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
