// Rendering and mask building of large templates, each against the drawing
// it cannot avoid, timed in the same run:
// - a repaint with every fill cached, against drawing each cached fill bitmap once;
// - the first render after the fills changed, against filling each region
//   with its texture brush on its own;
// - BuildMask of 5,000 outlines, against the two strokes of the outlines alone.
#include "model/TemplateModel.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kColumns = 40; // 40 x 25 = 1,000 regions
constexpr int kRows = 25;

QImage Texture(int nSeed)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb((x * 4 + nSeed * 13) % 256, (y * 4) % 256, (nSeed * 37) % 256));
    return image;
}

std::unique_ptr<COutline> Ellipse(const QRectF& box)
{
    auto pOutline = std::make_unique<COutline>();
    pOutline->GetPath().AddEllipse(box);
    return pOutline;
}

// A template of 1,000 cells, each a region (with a notch) in an area of 10,
// and an ellipse outline per cell; a mask with the grid lines.
std::unique_ptr<CTemplateModel> BuildModel()
{
    auto pModel = std::make_unique<CTemplateModel>();
    const int nCellW = kWidth / kColumns;
    const int nCellH = kHeight / kRows;
    for (int i = 0; i < kColumns * kRows; ++i)
        pModel->AppendOutline(
            Ellipse(QRectF((i % kColumns) * nCellW + 5, (i / kColumns) * nCellH + 5, nCellW - 10, nCellH - 10)));
    pModel->BuildMask(kWidth - 20, kHeight - 20); // sets the size and the mask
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
    }
    pModel->DeselectAllRegions();
    return pModel;
}

void SetFills(CTemplateModel& model, int nSeed)
{
    for (int a = 0; a < model.GetAreaCount(); ++a)
        model.SetAreaImage(a, Texture(a + nSeed));
}

void Report(benchmark::State& state, double dOurs, double dReference)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = dOurs / n * 1000;
    state.counters["reference_ms"] = dReference / n * 1000;
    state.counters["ratio"] = dOurs / dReference;
}

void BM_RepaintCached(benchmark::State& state)
{
    auto pModel = BuildModel();
    SetFills(*pModel, 0);
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        pModel->Render(painter, false); // fills the caches
    }
    double dOurs = 0;
    double dReference = 0;
    for (auto _ : state) {
        dOurs += Seconds([&] {
            QPainter painter(&picture);
            pModel->Render(painter, false);
        });
        dReference += Seconds([&] {
            QPainter painter(&picture);
            for (int i = 0; i < pModel->GetRegionCount(); ++i) {
                CRegion* pRegion = pModel->GetRegion(i);
                painter.drawImage(pRegion->GetRegion().GetRgnBox().topLeft(), *pRegion->GetFillBitmap());
            }
        });
    }
    Report(state, dOurs, dReference);
}

void BM_RenderAfterFillChange(benchmark::State& state)
{
    auto pModel = BuildModel();
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    double dOurs = 0;
    double dReference = 0;
    int nRound = 0;
    for (auto _ : state) {
        SetFills(*pModel, ++nRound);
        dOurs += Seconds([&] {
            QPainter painter(&picture);
            pModel->Render(painter, false);
        });
        dReference += Seconds([&] {
            for (int i = 0; i < pModel->GetRegionCount(); ++i) {
                const CRgn& rgn = pModel->GetRegion(i)->GetRegion();
                const QRect box = rgn.GetRgnBox();
                QImage bitmap(box.size(), QImage::Format_RGB16);
                QPainter painter(&bitmap);
                const QBrush brush(*pModel->GetArea(i / 10)->GetFillImage());
                for (const QRect& rect : rgn.GetRegion().translated(-box.topLeft()))
                    painter.fillRect(rect, brush);
            }
        });
    }
    Report(state, dOurs, dReference);
}

void BM_BuildMask(benchmark::State& state)
{
    double dOurs = 0;
    double dReference = 0;
    for (auto _ : state) {
        CTemplateModel model;
        for (int i = 0; i < 5000; ++i) {
            const double dAngle = i * 0.7;
            const QPointF centre(2000 + std::cos(dAngle) * (i % 1900), 1500 + std::sin(dAngle) * (i % 1400));
            model.AppendOutline(Ellipse(QRectF(centre, QSizeF(40 + i % 60, 30 + i % 50))));
        }
        // The fit moves the outlines into the bitmap; the reference strokes them as they end up.
        dOurs += Seconds([&] { model.BuildMask(kWidth - 20, kHeight - 20); });
        dReference += Seconds([&] {
            QImage picture(kWidth, kHeight, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            model.DrawOutlines(painter, 1.0f, false);
            model.DrawOutlines(painter, 1.0f, true);
        });
    }
    Report(state, dOurs, dReference);
}

} // namespace

BENCHMARK(BM_RepaintCached)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenderAfterFillChange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildMask)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
