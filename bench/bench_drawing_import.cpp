// Drawing imports: read, chain and convert (no size is given, so no mask is
// built) of drawings whose primitives form closed squares,
// written in shuffled order with shuffled directions. Growth between the
// sizes is what matters: chaining by end-point index is close to linear,
// where rescanning the remaining primitives after each attachment is
// quadratic. The plain parse of the same file (reading and checking every
// record) is the floor in the same run.
//
// BM_ImportDxfInsertTree imports a drawing of blocks: a block of 1,000 LINEs,
// ten of it in the next block, three levels up, placed by one INSERT: a
// million lines from a file of 36 KB. Its reference is the same million
// lines written out as LINE entities; BM_ReadDxfInsertTree is the reader
// alone on both. BM_ImportDxfHostileInserts is a block
// that inserts itself a million times (1,000 x 1,000) at every level, cut by
// the reader's budget; its peak memory is a counter.
//
// The hostile drawings (BM_Hostile*) go the whole way of `tintovera-cli
// import DRAWING OUT.ctp --size 2000x2000` up to the mask: read, chain,
// convert and the mask, or the refusal; each is a kind of drawing whose work
// once grew far beyond its size: zigzags stacked by one MINSERT, crossing
// lines, one path of random segments, a style sheet of many rules over
// nested groups and an XML entity referenced many times. The counter
// `refused` is 1 when the import refused the drawing with a message.
// bench/make_hostile_drawings.py writes the same kinds at full size.
//
// BM_DxfWholePath is what `tintovera-cli import DRAWING OUT.ctp --size
// 2000x2000` does with the DXF: read, chain, convert, build the mask, save
// through the packed container to a file, and free the model. Its yardstick,
// ezdxf's reader, is Python and runs outside: with the environment variable
// TINTOVERA_BENCH_DXF set to a path, the program first writes the drawing of
// 100,000 LINEs there, so that the same file can be timed with
// `python3 -c 'import ezdxf, sys; ezdxf.readfile(sys.argv[1])' PATH`.
#include "BenchMemory.h"
#include "BenchTiming.h"

#include "model/PackedArchive.h"
#include "model/TemplateModel.h"
#include "model/import/DrawingImport.h"
#include "model/import/DxfReader.h"
#include "platform/MetafileReader.h"
#include "support/WorkControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

QByteArray Le32(quint32 n)
{
    char field[4];
    qToLittleEndian(n, field);
    return QByteArray(field, 4);
}

QByteArray Le16(quint16 n)
{
    char field[2];
    qToLittleEndian(n, field);
    return QByteArray(field, 2);
}

// The sides of nCount / 4 squares of side 10 on a grid, each side a
// two-point segment, shuffled, half of them backwards.
QList<QLine> ShuffledSquareSides(int nCount)
{
    QList<QLine> sides;
    const int nSquares = nCount / 4;
    const int nColumns = 200;
    for (int i = 0; i < nSquares; ++i) {
        const int x = (i % nColumns) * 15;
        const int y = (i / nColumns) * 15;
        sides.append(QLine(x, y, x + 10, y));
        sides.append(QLine(x + 10, y, x + 10, y + 10));
        sides.append(QLine(x + 10, y + 10, x, y + 10));
        sides.append(QLine(x, y + 10, x, y));
    }
    QRandomGenerator random(7);
    std::shuffle(sides.begin(), sides.end(), random);
    for (QLine& side : sides) {
        if (random.bounded(2) == 1)
            side = QLine(side.p2(), side.p1());
    }
    return sides;
}

// An enhanced metafile of 16-bit polylines, one per side.
QByteArray SquaresEmf(int nCount)
{
    QByteArray records;
    for (const QLine& side : ShuffledSquareSides(nCount)) {
        records += Le32(87) + Le32(8 + 16 + 4 + 8) + QByteArray(16, '\0') + Le32(2);
        for (const QPoint& pt : { side.p1(), side.p2() })
            records += Le16(static_cast<quint16>(pt.x())) + Le16(static_cast<quint16>(pt.y()));
    }
    const QByteArray eof = Le32(14) + Le32(20) + Le32(0) + Le32(16) + Le32(20);
    const QByteArray header = Le32(1) + Le32(88) + QByteArray(32, '\0') + Le32(0x464D4520) + Le32(0x10000)
                              + Le32(static_cast<quint32>(88 + records.size() + eof.size())) + Le32(3)
                              + QByteArray(88 - 56, '\0');
    return header + records + eof;
}

// A DXF drawing of LINE entities, one per side, on layer "0".
QByteArray SquaresDxf(int nCount)
{
    QByteArray text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n62\n7\n0\nENDTAB\n0\nENDSEC\n"
                      "0\nSECTION\n2\nENTITIES\n";
    for (const QLine& side : ShuffledSquareSides(nCount)) {
        text += "0\nLINE\n8\n0\n10\n" + QByteArray::number(side.x1()) + "\n20\n" + QByteArray::number(side.y1())
                + "\n30\n0.0\n11\n" + QByteArray::number(side.x2()) + "\n21\n" + QByteArray::number(side.y2())
                + "\n31\n0.0\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

QByteArray DxfLine(double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n0\n10\n" + QByteArray::number(x1) + "\n20\n" + QByteArray::number(y1) + "\n11\n"
           + QByteArray::number(x2) + "\n21\n" + QByteArray::number(y2) + "\n";
}

QByteArray DxfInsert(const QByteArray& block, double x, double y, const QByteArray& groups = QByteArray())
{
    return "0\nINSERT\n8\n0\n2\n" + block + "\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) + "\n"
           + groups;
}

QByteArray DxfBlock(const QByteArray& name, const QByteArray& entities)
{
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n";
}

QByteArray DxfDrawing(const QByteArray& blocks, const QByteArray& entities)
{
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities
           + "0\nENDSEC\n0\nEOF\n";
}

// Where the insert tree puts copy nLevel of each level: ten copies a level,
// each level ten times further apart.
double TreeOffset(int nLevel, int nCopy)
{
    return 2.0 * nCopy * std::pow(10.0, nLevel - 1);
}

// The million lines of the insert tree, through blocks or written out.
QByteArray InsertTreeDxf(bool bFlat)
{
    if (!bFlat) {
        QByteArray blocks;
        QByteArray lines;
        for (int i = 0; i < 1000; ++i)
            lines += DxfLine(i, 0, i, 1);
        blocks += DxfBlock("b0", lines);
        for (int nLevel = 1; nLevel <= 3; ++nLevel) {
            QByteArray inserts;
            for (int i = 0; i < 10; ++i)
                inserts += DxfInsert("b" + QByteArray::number(nLevel - 1), 0, TreeOffset(nLevel, i));
            blocks += DxfBlock("b" + QByteArray::number(nLevel), inserts);
        }
        return DxfDrawing(blocks, DxfInsert("b3", 0, 0));
    }
    QByteArray entities;
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            for (int c = 0; c < 10; ++c) {
                const double y = TreeOffset(3, a) + TreeOffset(2, b) + TreeOffset(1, c);
                for (int i = 0; i < 1000; ++i)
                    entities += DxfLine(i, y, i, y + 1);
            }
        }
    }
    return DxfDrawing(QByteArray(), entities);
}

QByteArray HostileInsertsDxf()
{
    return DxfDrawing(DxfBlock("s", DxfLine(0, 0, 1, 0) + DxfInsert("s", 1, 0, "70\n1000\n71\n1000\n44\n1\n45\n1\n")),
                      DxfInsert("s", 0, 0));
}

QByteArray StackedZigzagsDxf(int nCopies)
{
    QByteArray zigzag;
    for (int i = 0; i <= 10; ++i)
        zigzag += "10\n" + QByteArray::number(i) + "\n20\n" + QByteArray::number(i % 2) + "\n";
    return DxfDrawing("0\nBLOCK\n2\nZ\n10\n0\n20\n0\n0\nLWPOLYLINE\n" + zigzag + "0\nENDBLK\n",
                      "0\nINSERT\n2\nZ\n70\n" + QByteArray::number(nCopies) + "\n71\n" + QByteArray::number(nCopies)
                          + "\n");
}

QByteArray SvgDrawing(const QByteArray& body, const QByteArray& prolog = QByteArray())
{
    return prolog + R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">)" + body + "</svg>";
}

QByteArray RandomCoordinate(QRandomGenerator& random)
{
    return QByteArray::number(random.bounded(10000) / 10.0);
}

QByteArray CrossingLinesSvg(int nLines)
{
    QRandomGenerator random(1);
    QByteArray lines;
    for (int i = 0; i < nLines; ++i) {
        lines += "<line x1=\"" + RandomCoordinate(random) + "\" y1=\"" + RandomCoordinate(random) + "\" x2=\""
                 + RandomCoordinate(random) + "\" y2=\"" + RandomCoordinate(random) + "\"/>\n";
    }
    return SvgDrawing("<g stroke=\"black\">" + lines + "</g>");
}

QByteArray RandomPathSvg(int nSegments)
{
    QRandomGenerator random(2);
    QByteArray d = "M500 500";
    for (int i = 0; i < nSegments; ++i)
        d += " L" + RandomCoordinate(random) + " " + RandomCoordinate(random);
    return SvgDrawing(R"(<path stroke="black" fill="none" d=")" + d + "\"/>");
}

QByteArray StyledGroupsSvg(int nRules, int nDepth)
{
    QByteArray sheet;
    for (int i = 0; i < nRules; ++i)
        sheet += ".c" + QByteArray::number(i) + " { stroke: black; }\n";
    QByteArray groups;
    for (int i = 0; i < nDepth; ++i)
        groups += "<g class=\"c" + QByteArray::number(i) + "\">\n";
    return SvgDrawing("<style>" + sheet + "</style>" + groups + R"(<rect x="10" y="10" width="80" height="80"/>)"
                      + QByteArray("</g>").repeated(nDepth));
}

QByteArray EntitySvg(int nReferences)
{
    const QByteArray value = QByteArray("M0 0 L10 10 ").repeated(4096 / 12);
    return SvgDrawing(R"(<path stroke="black" d=")" + QByteArray("&e;").repeated(nReferences) + "\"/>",
                      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY e \"" + value + "\">\n]>\n");
}

// The file of each size, written once.
const QString& DrawingFile(const QString& strExt, int nCount)
{
    static QTemporaryDir dir;
    static std::map<std::pair<QString, int>, QString> files;
    QString& strPath = files[{ strExt, nCount }];
    if (strPath.isEmpty()) {
        strPath = dir.filePath(QStringLiteral("squares%1%2").arg(nCount).arg(strExt));
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(strPath));
        if (strExt == QLatin1String(".dxf"))
            file.write(SquaresDxf(nCount));
        else if (strExt == QLatin1String(".emf"))
            file.write(SquaresEmf(nCount));
        else if (strExt == QLatin1String(".tree.dxf"))
            file.write(InsertTreeDxf(nCount != 0));
        else
            file.write(HostileInsertsDxf());
    }
    return strPath;
}

// What the import does before the size question, and the conversion after it.
bool ReadAndConvert(CDrawingImport& import, const QString& strPath)
{
    const CWorkControl control;
    return import.ReadFile(strPath, control) && import.BuildOutlines(control);
}

// The peak resident memory the work adds, in MiB; -1 where the kernel does not allow resetting the peak.
double PeakExtraMiB(const std::function<void()>& work)
{
    const PeakMeter meter;
    work();
    return meter.ExtraMiB();
}

void BM_ParseEmf(benchmark::State& state)
{
    const QString& strPath = DrawingFile(QStringLiteral(".emf"), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        CMetafileReader reader;
        benchmark::DoNotOptimize(reader.Read(file.readAll()));
    }
}

void BM_ImportEmf(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    const QString& strPath = DrawingFile(QStringLiteral(".emf"), nCount);
    for (auto _ : state) {
        CDrawingImport import;
        if (!ReadAndConvert(import, strPath) || import.GetCurveCount() != nCount)
            state.SkipWithError("unexpected import");
    }
    state.counters["ns_per_polyline"] = benchmark::Counter(
        static_cast<double>(nCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor for DXF: reading the file and splitting it into trimmed lines.
void BM_ReadDxfLines(benchmark::State& state)
{
    const QString& strPath = DrawingFile(QStringLiteral(".dxf"), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        const QByteArray bytes = file.readAll();
        qsizetype nLines = 0;
        qsizetype nPos = 0;
        while (nPos < bytes.size()) {
            qsizetype nEnd = bytes.indexOf('\n', nPos);
            if (nEnd < 0)
                nEnd = bytes.size();
            nLines += QByteArrayView(bytes).sliced(nPos, nEnd - nPos).trimmed().isEmpty() ? 0 : 1;
            nPos = nEnd + 1;
        }
        benchmark::DoNotOptimize(nLines);
    }
}

void BM_ImportDxf(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    const QString& strPath = DrawingFile(QStringLiteral(".dxf"), nCount);
    for (auto _ : state) {
        CDrawingImport import;
        if (!ReadAndConvert(import, strPath) || import.GetPathCount() != nCount)
            state.SkipWithError("unexpected import");
    }
    state.counters["ns_per_line"] = benchmark::Counter(
        static_cast<double>(nCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arg 0: through the blocks; arg 1: the same lines written out (the reference).
void BM_ImportDxfInsertTree(benchmark::State& state)
{
    const QString& strPath = DrawingFile(QStringLiteral(".tree.dxf"), static_cast<int>(state.range(0)));
    double dPeak = 0;
    for (auto _ : state) {
        dPeak = std::max(dPeak, PeakExtraMiB([&] {
                             CDrawingImport import;
                             if (!ReadAndConvert(import, strPath) || import.GetPathCount() != 1000000)
                                 state.SkipWithError("unexpected import");
                         }));
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(strPath).size()) / 1e6;
    state.counters["peak_extra_MiB"] = dPeak;
}

// The reader alone on the same two files, read into memory once.
void BM_ReadDxfInsertTree(benchmark::State& state)
{
    QFile file(DrawingFile(QStringLiteral(".tree.dxf"), static_cast<int>(state.range(0))));
    if (!file.open(QIODevice::ReadOnly))
        state.SkipWithError("cannot open");
    const QByteArray bytes = file.readAll();
    const CWorkControl control;
    for (auto _ : state) {
        CDxfReader reader;
        const CResult<CPathList> paths = reader.Read(bytes, control);
        if (!paths || paths.Value().GetCount() != 1000000)
            state.SkipWithError("unexpected import");
    }
}

void BM_ImportDxfHostileInserts(benchmark::State& state)
{
    const QString& strPath = DrawingFile(QStringLiteral(".hostile.dxf"), 0);
    double dPeak = 0;
    int nPaths = 0;
    for (auto _ : state) {
        dPeak = std::max(dPeak, PeakExtraMiB([&] {
                             CDrawingImport import;
                             ReadAndConvert(import, strPath);
                             nPaths = import.GetPathCount();
                         }));
    }
    state.counters["paths"] = nPaths;
    state.counters["peak_extra_MiB"] = dPeak;
}

// Read, chain, convert and the mask at 2000 x 2000 of the drawing in memory.
void RunHostile(benchmark::State& state, CDrawingImport::Format format, const QByteArray& drawing)
{
    const CWorkControl control;
    bool bRefused = false;
    double dPeak = 0;
    for (auto _ : state) {
        dPeak = std::max(dPeak, PeakExtraMiB([&] {
                             CDrawingImport import;
                             const CResult<CDrawingImport::Summary> read = import.Read(format, drawing, control);
                             bRefused = !read || !import.Finish(2000, 2000, control);
                         }));
    }
    state.counters["file_MB"] = static_cast<double>(drawing.size()) / 1e6;
    state.counters["refused"] = bRefused ? 1 : 0;
    state.counters["peak_extra_MiB"] = dPeak;
}

void BM_HostileStackedZigzags(benchmark::State& state)
{
    RunHostile(state, CDrawingImport::Format::Dxf, StackedZigzagsDxf(static_cast<int>(state.range(0))));
}

void BM_HostileCrossingLines(benchmark::State& state)
{
    RunHostile(state, CDrawingImport::Format::Svg, CrossingLinesSvg(static_cast<int>(state.range(0))));
}

void BM_HostileRandomPath(benchmark::State& state)
{
    RunHostile(state, CDrawingImport::Format::Svg, RandomPathSvg(static_cast<int>(state.range(0))));
}

void BM_HostileStyleSheet(benchmark::State& state)
{
    RunHostile(state, CDrawingImport::Format::Svg, StyledGroupsSvg(static_cast<int>(state.range(0)), 400));
}

void BM_HostileEntity(benchmark::State& state)
{
    RunHostile(state, CDrawingImport::Format::Svg, EntitySvg(static_cast<int>(state.range(0))));
}

// The template command's whole path; the phases are counters (ms).
void BM_DxfWholePath(benchmark::State& state)
{
    const int nCount = static_cast<int>(state.range(0));
    const QString& strPath = DrawingFile(QStringLiteral(".dxf"), nCount);
    const CWorkControl control;
    QTemporaryDir dir;
    const QString strOut = dir.filePath(QStringLiteral("out.ctp"));
    double dRead = 0;
    double dMask = 0;
    double dSave = 0;
    double dFree = 0;
    for (auto _ : state) {
        auto pModel = std::make_unique<CTemplateModel>();
        pModel->SetDocumentKind(CTemplateModel::kindTemplate);
        bool bDone = false;
        CDrawingImport import;
        dRead += Seconds([&] { bDone = ReadAndConvert(import, strPath); });
        dMask += Seconds([&] {
            bDone = bDone && import.MakeMask(2000, 2000, control);
            import.HandOver(*pModel);
        });
        dSave += Seconds([&] {
            QFile file(strOut);
            bDone = bDone && file.open(QIODevice::WriteOnly);
            CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
            pModel->Serialize(ar);
            ar.Close();
        });
        if (!bDone || pModel->GetOutlineCount() != nCount / 4)
            state.SkipWithError("unexpected import");
        dFree += Seconds([&] { pModel.reset(); });
    }
    const auto perIteration = [&](double dSeconds) {
        return benchmark::Counter(dSeconds * 1e3 / static_cast<double>(state.iterations()));
    };
    state.counters["read_chain_convert_ms"] = perIteration(dRead);
    state.counters["mask_ms"] = perIteration(dMask);
    state.counters["save_ms"] = perIteration(dSave);
    state.counters["free_ms"] = perIteration(dFree);
}

} // namespace

BENCHMARK(BM_DxfWholePath)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadDxfLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDxf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDxfInsertTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDxfInsertTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDxfHostileInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileStackedZigzags)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileCrossingLines)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileRandomPath)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileStyleSheet)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostileEntity)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ParseEmf)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportEmf)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const QString strOut = qEnvironmentVariable("TINTOVERA_BENCH_DXF"); !strOut.isEmpty()) {
        QFile file(strOut);
        if (!file.open(QIODevice::WriteOnly) || file.write(SquaresDxf(100000)) < 0)
            qFatal("cannot write %s", qPrintable(strOut));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
