// Colouring in the mosavelle view, driven offscreen: an area of 500 of the
// 1,000 regions of a 4000 x 3000 mosavelle gets a new texture (the model's
// SetAreaImage, then the view's invalidation of the area's regions), until
// the window is painted and the back buffer holds the whole new picture.
// The reference, in the same iteration: those 500 fills alone, each fill
// bitmap made with the texture brush and drawn into a picture of the
// mosavelle's size, nothing else.
#include "docview/Document.h"
#include "docview/TintoveraView.h"
#include "model/TemplateModel.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kColumns = 40; // 40 x 25 = 1,000 regions
constexpr int kRows = 25;
const QSize kClient(1600, 1000);

class CBenchDocument : public CDocument {
public:
    CBenchDocument() { m_model.SetDocumentKind(CTemplateModel::kindMosavelle); }
    CTemplateModel* GetModel() override { return &m_model; }

    CTemplateModel m_model;
};

QImage Texture(int nSeed)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb((x * 4 + nSeed * 13) % 256, (y * 4 + nSeed * 7) % 256, (nSeed * 37) % 256));
    return image;
}

// 1,000 notched cells with an ellipse outline each (smooth lines, as a
// mosavelle shows them); area 0 holds the even cells (500 regions), areas
// 1 to 50 the odd cells, ten each. Every area has a fill.
void BuildMosavelle(CTemplateModel& model)
{
    const int nCellW = kWidth / kColumns;
    const int nCellH = kHeight / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto pOutline = std::make_unique<COutline>();
        pOutline->GetPath().AddEllipse(
            QRectF((i % kColumns) * nCellW + 5, (i / kColumns) * nCellH + 5, nCellW - 10, nCellH - 10));
        model.AppendOutline(std::move(pOutline));
    }
    model.BuildMask(kWidth - 20, kHeight - 20);
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int nLeft = (i % kColumns) * nCellW;
        const int nTop = (i / kColumns) * nCellH;
        QRegion region(nLeft + 1, nTop + 1, nCellW - 2, nCellH - 2);
        region -= QRegion(nLeft + nCellW / 3, nTop + 1, nCellW / 3, nCellH / 4);
        CRgn rgn;
        rgn.SetRegion(region);
        auto pRegion = std::make_unique<CRegion>();
        pRegion->SetRegion(&rgn);
        model.AppendRegion(std::move(pRegion));
    }
    model.DeselectAllRegions();
    for (int i = 0; i < kColumns * kRows; i += 2)
        model.GetRegion(i)->SetSelected(true);
    model.CreateAreaFromSelection(QStringLiteral("Even"));
    for (int a = 0; a < kColumns * kRows / 20; ++a) {
        model.DeselectAllRegions();
        for (int i = a * 20 + 1; i < a * 20 + 20; i += 2)
            model.GetRegion(i)->SetSelected(true);
        model.CreateAreaFromSelection(QStringLiteral("Odd %1").arg(a + 1));
    }
    model.DeselectAllRegions();
    for (int a = 0; a < model.GetAreaCount(); ++a)
        model.SetAreaImage(a, Texture(a));
}

// The reference: each region's fill bitmap made with the texture brush and
// drawn into the picture, nothing else.
void DrawFillsAlone(QImage& picture, CTemplateModel& model, const std::vector<int>& members, const QBrush& brush)
{
    QPainter painter(&picture);
    for (const int i : members) {
        const QRegion& region = model.GetRegion(i)->GetRegion().GetRegion();
        const QRect box = region.boundingRect();
        QImage bitmap(box.size(), QImage::Format_RGB16);
        {
            QPainter fill(&bitmap);
            fill.setBrushOrigin(0, 0);
            for (const QRect& rect : region.translated(-box.topLeft()))
                fill.fillRect(rect, brush);
        }
        for (const QRect& rect : region)
            painter.drawImage(rect.topLeft(), bitmap, rect.translated(-box.topLeft()));
    }
}

void BM_ColourArea(benchmark::State& state)
{
    CBenchDocument document;
    CTemplateModel& model = document.m_model;
    BuildMosavelle(model);
    CTintoveraView view(&document);
    model.SetView(&view);
    view.resize(kClient);
    view.OnInitialUpdate();
    view.show();
    QCoreApplication::processEvents();
    view.UpdateBackBuffer();
    QImage picture(kWidth, kHeight, QImage::Format_RGB16);
    picture.fill(Qt::white);
    std::vector<int> members;
    for (int i = 0; i < model.GetRegionCount(); i += 2)
        members.push_back(i);

    double dOurs = 0;
    double dReference = 0;
    double dSameFormat = 0;
    double dInvalidateSum = 0;
    double dPaintSum = 0;
    double dRestSum = 0;
    int nRound = 0;
    for (auto _ : state) {
        const QImage texture = Texture(100 + ++nRound);
        const double dInvalidate = Seconds([&] {
            model.SetAreaImage(0, texture);
            view.InvalidateAreaFill(0);
        });
        const double dPaint = Seconds([&] { view.viewport()->repaint(); });
        // What the window does not show is brought up to date as well.
        const double dRest = Seconds([&] { view.UpdateBackBuffer(); });
        dInvalidateSum += dInvalidate;
        dPaintSum += dPaint;
        dRestSum += dRest;
        dOurs += dInvalidate + dPaint + dRest;
        dReference += Seconds([&] { DrawFillsAlone(picture, model, members, QBrush(texture)); });
        dSameFormat += Seconds(
            [&] { DrawFillsAlone(picture, model, members, QBrush(texture.convertToFormat(QImage::Format_RGB16))); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = dOurs / n * 1000;
    state.counters["reference_ms"] = dReference / n * 1000;
    state.counters["ratio"] = dOurs / dReference;
    state.counters["same_format_ms"] = dSameFormat / n * 1000;
    state.counters["ratio_same_format"] = dOurs / dSameFormat;
    state.counters["invalidate_ms"] = dInvalidateSum / n * 1000;
    state.counters["window_paint_ms"] = dPaintSum / n * 1000;
    state.counters["rest_render_ms"] = dRestSum / n * 1000;
}

} // namespace

BENCHMARK(BM_ColourArea)->Unit(benchmark::kMillisecond)->Iterations(100);

#include "BenchWidgetsMain.h"
