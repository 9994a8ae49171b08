#include "model/ModelChange.h"
#include "model/TemplateModel.h"

#include "HelperChecks.h"
#include "MaskArt.h"
#include "ModelTestSupport.h"

#include <QTest>

#include <limits>
#include <utility>
#include <vector>

namespace {

// A model with n regions, region i being the 10 x 10 square at (20 i, 0).
void AddSquares(CTemplateModel& model, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        CRgn rgn;
        rgn.CreateRectRgn(20 * i, 0, 20 * i + 10, 10);
        auto pRegion = std::make_unique<CRegion>();
        pRegion->SetRegion(&rgn);
        model.AppendRegion(std::move(pRegion));
    }
}

QString RegionName(const CTemplateModel& model, int nIndex)
{
    return model.GetRegion(nIndex)->GetName();
}

void Select(CTemplateModel& model, std::initializer_list<int> indexes)
{
    model.DeselectAllRegions();
    for (const int i : indexes)
        model.GetRegion(i)->SetSelected(true);
}

QList<int> Selected(const CTemplateModel& model)
{
    QList<int> indexes;
    for (int i = 0; i < model.GetRegionCount(); ++i)
        if (model.GetRegion(i)->IsSelected())
            indexes.append(i);
    return indexes;
}

// Makes an area per group of region indexes, named A0, A1...
void MakeAreas(CTemplateModel& model, const QList<QList<int>>& groups)
{
    for (const QList<int>& group : groups) {
        model.DeselectAllRegions();
        for (const int i : group)
            model.GetRegion(i)->SetSelected(true);
        QVERIFY(model.CreateAreaFromSelection(QStringLiteral("A%1").arg(model.GetAreaCount())));
    }
    model.DeselectAllRegions();
}

// A 20 x 10 mask: black border and a black column at x = 10, so two cells,
// x 1..9 and x 11..18, rows 1..8.
[[nodiscard]] bool LoadTwoCells(CTemplateModel& model)
{
    QByteArray rows = QByteArray::fromHex("00000000");
    for (int y = 1; y < 9; ++y)
        rows += QByteArray::fromHex("7FDFE000");
    rows += QByteArray::fromHex("00000000");
    const QByteArray body =
        Body(Str(""), Dword(0), Dword(0), Dword(0), Dword(0), Dword(20) + Dword(10) + MaskHeader(20, 10, 4) + rows);
    HELPER_COMPARE(LoadBytes(model, body), 0);
    return true;
}

// Two rooms side by side, parted by a wall with a doorway nDoor pixels
// wide: a click in the left one at (6, 6) leaks into the right one at (22, 6)
// unless gaps as wide as the doorway are closed.
QStringList TwoRooms(int nDoor)
{
    QStringList art;
    art << QString(30, QLatin1Char('#'));
    for (int y = 1; y < 15; ++y)
        art << QStringLiteral("#%1%2%3#")
                   .arg(QString(13, QLatin1Char('.')),
                        y >= 6 && y < 6 + nDoor ? QStringLiteral(".") : QStringLiteral("#"),
                        QString(14, QLatin1Char('.')));
    art << QString(30, QLatin1Char('#'));
    return art;
}

// A right triangle with no gap in its lines; its sharp corners are narrower
// than any closing.
QStringList Triangle()
{
    QStringList art;
    for (int y = 0; y < 20; ++y) {
        QString row;
        for (int x = 0; x < 20; ++x)
            row += x == 0 || y == 0 || x == 19 || y == 19 || x == y ? QLatin1Char('#') : QLatin1Char('.');
        art << row;
    }
    return art;
}

} // namespace

class TestTemplateModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createAreaTakesSelectedRegions();
    void addSelectionMovesBetweenAreas();
    void removeSelectionLeavesEveryArea();
    void selectAreaRegions();
    void deleteSelectedRegions();
    void selectionRgnInViewCoordinates();
    void areaImages();
    void areaCopiesAndMembers();
    void areaImageNoJpegHoldsIsStoredWithoutIt();
    void regionDefaults();
    void resetKeepsRegionsAndFlags();
    void clicksMakeAndToggleRegions();
    void clickOnALineJoinsBothCells();
    void leakedRegionIsFound_data();
    void leakedRegionIsFound();
    void closedCellReplacesTheLeakedRegion();
    void closingTheGapsIsUndone();
    void clicksGoThroughTheView();
    void clicksFarOffTheTemplateDoNothing_data();
    void clicksFarOffTheTemplateDoNothing();
    void textureGroupTest_data();
    void textureGroupTest();
};

void TestTemplateModel::createAreaTakesSelectedRegions()
{
    CTemplateModel model;
    AddSquares(model, 4);
    QVERIFY(!model.CreateAreaFromSelection(QStringLiteral("None"))); // nothing selected
    QCOMPARE(model.GetAreaCount(), 0);
    MakeAreas(model, { { 0, 1 }, { 2 } });
    QCOMPARE(model.GetArea(0)->GetMembers(), (QStringList { RegionName(model, 0), RegionName(model, 1) }));

    // Cancelling still takes the selected names out of their areas.
    Select(model, { 1, 2 });
    QVERIFY(model.CreateAreaFromSelection(std::nullopt));
    QCOMPARE(model.GetAreaCount(), 2);
    QCOMPARE(model.GetArea(0)->GetMembers(), QStringList { RegionName(model, 0) });
    QCOMPARE(model.GetArea(1)->GetMembers(), QStringList());
    QCOMPARE(Selected(model), (QList<int> { 1, 2 })); // the regions stay selected

    QVERIFY(model.CreateAreaFromSelection(QString())); // an empty name is accepted
    QCOMPARE(model.GetAreaCount(), 3);
    QCOMPARE(model.GetArea(2)->GetName(), QString());
    QCOMPARE(model.GetArea(2)->GetMembers(), (QStringList { RegionName(model, 1), RegionName(model, 2) }));
}

void TestTemplateModel::addSelectionMovesBetweenAreas()
{
    CTemplateModel model;
    AddSquares(model, 3);
    MakeAreas(model, { { 0, 1 }, { 2 } });
    Select(model, { 1, 2 });
    QVERIFY(!model.AddSelectionToArea(2));
    QVERIFY(!model.AddSelectionToArea(-1));
    QCOMPARE(model.GetArea(0)->GetSize(), 2);
    QVERIFY(model.AddSelectionToArea(1));
    QCOMPARE(model.GetArea(0)->GetMembers(), QStringList { RegionName(model, 0) });
    // Region 2 was there already: no duplicate.
    QCOMPARE(model.GetArea(1)->GetMembers(), (QStringList { RegionName(model, 2), RegionName(model, 1) }));
}

void TestTemplateModel::removeSelectionLeavesEveryArea()
{
    CTemplateModel model;
    AddSquares(model, 3);
    MakeAreas(model, { { 0 }, { 1, 2 } });
    Select(model, { 0, 2 });
    QVERIFY(!model.RemoveSelectionFromAreas(5));
    QCOMPARE(model.GetArea(0)->GetSize(), 1);
    QVERIFY(model.RemoveSelectionFromAreas(1)); // the index only lets it run
    QCOMPARE(model.GetArea(0)->GetMembers(), QStringList());
    QCOMPARE(model.GetArea(1)->GetMembers(), QStringList { RegionName(model, 1) });
}

void TestTemplateModel::selectAreaRegions()
{
    CTemplateModel model;
    AddSquares(model, 4);
    MakeAreas(model, { { 1, 3 } });
    Select(model, { 0 });
    model.SelectAreaRegions(-1);
    model.SelectAreaRegions(1);
    QCOMPARE(Selected(model), QList<int> { 0 });
    model.SelectAreaRegions(0);
    QCOMPARE(Selected(model), (QList<int> { 1, 3 }));
    QCOMPARE(model.CountSelectedRegions(), 2);
}

void TestTemplateModel::deleteSelectedRegions()
{
    CTemplateModel model;
    CRecordingView view;
    model.SetView(&view);
    AddSquares(model, 4);
    MakeAreas(model, { { 1, 2 }, { 3 } });
    const QString strKept = RegionName(model, 3);
    Select(model, { 1, 2 });
    model.DeleteSelectedRegions();
    QCOMPARE(model.GetRegionCount(), 2);
    QCOMPARE(RegionName(model, 1), strKept);
    QCOMPARE(model.GetAreaCount(), 2); // an area left without members stays
    QCOMPARE(model.GetArea(0)->GetMembers(), QStringList());
    QCOMPARE(view.m_nRedraws, 1);
    QCOMPARE(view.m_invalidated.size(), 1);
    QVERIFY(view.m_bErased);
    QCOMPARE(view.m_invalidated.first(), QRegion(0, 0, 10, 10) + QRegion(20, 0, 10, 10) + QRegion(40, 0, 10, 10));
}

void TestTemplateModel::selectionRgnInViewCoordinates()
{
    CTemplateModel model;
    CRecordingView view;
    view.m_scroll = QPoint(5, 7);
    view.m_fOffsetX = 2.5f;
    view.m_fOffsetY = 30.0f;
    model.SetView(&view);
    CRgn rgn;
    rgn.CreateRectRgn(1, 1, 2, 2);
    model.GetSelectionRgn(rgn); // empty cache: untouched
    QCOMPARE(rgn.GetRegion(), QRegion(1, 1, 1, 1));
    AddSquares(model, 3);
    Select(model, { 2 });
    model.GetSelectionRgn(rgn);
    // trunc(-5 + 2.5) = -2, trunc(-7 + 30) = 23; the first region always takes part.
    QCOMPARE(rgn.GetRegion(), QRegion(-2, 23, 10, 10) + QRegion(38, 23, 10, 10));
}

void TestTemplateModel::areaImages()
{
    CTemplateModel model;
    AddSquares(model, 1);
    MakeAreas(model, { { 0 } });
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QCOMPARE(model.SetAreaImage(1, image), nullptr);
    const QImage* pFill = model.SetAreaImage(0, image);
    QVERIFY(pFill != nullptr && pFill != &image);
    QCOMPARE(*pFill, image);
    QCOMPARE(model.GetArea(0)->GetFillImage(), pFill);
    QVERIFY(model.GetArea(0)->IsFillChanged());

    CArea& area = const_cast<CArea&>(*model.GetArea(0));
    area.ClearFillChanged();
    area.SetFillImage(*area.GetFillImage()); // its own image: no change
    QVERIFY(!area.IsFillChanged());
    const QImage same = *area.GetFillImage();
    area.SetFillImage(same); // another object with the same picture
    QVERIFY(area.IsFillChanged());
}

void TestTemplateModel::areaCopiesAndMembers()
{
    CArea area;
    QVERIFY(area.AddMember(QStringLiteral("Area1")));
    QVERIFY(!area.AddMember(QStringLiteral("Area1")));
    QVERIFY(area.AddMember(QStringLiteral("area1")));
    QCOMPARE(area.GetSize(), 2);

    // Erasing from a list shifts by copy: images are cloned, flags stay with their slots.
    std::vector<CArea> areas(3);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    areas[0].SetName(QStringLiteral("first"));
    areas[1].SetName(QStringLiteral("no image"));
    areas[2].SetName(QStringLiteral("image"));
    areas[2].SetFillImage(image);
    areas[1].ClearFillChanged();
    const QImage* pOld = areas[2].GetFillImage();
    areas.erase(areas.begin());
    QCOMPARE(areas[0].GetName(), QStringLiteral("no image"));
    QCOMPARE(areas[0].GetFillImage(), nullptr);
    QCOMPARE(areas[1].GetName(), QStringLiteral("image"));
    QVERIFY(areas[1].GetFillImage() != nullptr && areas[1].GetFillImage() != pOld);
    QCOMPARE(*areas[1].GetFillImage(), image);
    QVERIFY(areas[0].IsFillChanged());  // the flag of the first slot
    QVERIFY(!areas[1].IsFillChanged()); // the flag of the second slot

    areas[1].Clear();
    QCOMPARE(areas[1].GetFillImage(), nullptr);
    QCOMPARE(areas[1].GetName(), QString());
    QCOMPARE(areas[1].GetSize(), 0);
}

void TestTemplateModel::areaImageNoJpegHoldsIsStoredWithoutIt()
{
    CArea area;
    area.SetName(QStringLiteral("Sky"));
    QImage tall(1, 70000, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    area.SetFillImage(tall);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000);
    const CResult<void> stored = area.Serialize(ar);
    ar.Close();
    // The image block is empty, so the file stays readable; the user learns why.
    QVERIFY(bytes.endsWith(Dword(0)));
    QVERIFY(!stored);
    const QString strWhy = stored.Failure().Message();
    QVERIFY2(strWhy.contains(QStringLiteral("\"Sky\"")) && strWhy.contains(QStringLiteral("65535")),
             qPrintable(strWhy));

    // The model stores it as a notice captioned "Error" and goes on.
    CTemplateModel model;
    model.AppendArea(area);
    QByteArray body;
    QBuffer bodyBuffer(&body);
    bodyBuffer.open(QIODevice::WriteOnly);
    CArchive bodyArchive(&bodyBuffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000);
    const CResult<FileNotices> written = model.Serialize(bodyArchive);
    bodyArchive.Close();
    QVERIFY(written.Ok());
    QCOMPARE(NoticeLines(written.Value()), QStringList { QStringLiteral("Error|") + strWhy });
    CArea loaded;
    QCOMPARE(LoadBytes(loaded, bytes), 0);
    QCOMPARE(loaded.GetFillImage(), nullptr);
}

void TestTemplateModel::regionDefaults()
{
    CRegion first;
    const int n = first.GetName().mid(4).toInt();
    QCOMPARE(first.GetName(), QStringLiteral("Area%1").arg(n));
    CRegion second;
    QCOMPARE(second.GetName(), QStringLiteral("Area%1").arg(n + 1));
    QVERIFY(!first.IsSelected());
    QVERIFY(!first.GetRegion().HasHandle());
    QCOMPARE(first.GetFillBitmap(), nullptr);
    first.SetRegion(nullptr);
    QCOMPARE(first.GetRegion().GetRegion(), QRegion(0, 0, 10, 10));
    CRgn rgn;
    rgn.CreateRectRgn(5, 5, 12, 8);
    first.SetRegion(&rgn);
    QCOMPARE(first.GetRegion().GetRegion(), QRegion(5, 5, 7, 3));
    QImage* pFill = first.CreateFillBitmap();
    QVERIFY(pFill != nullptr);
    QCOMPARE(pFill->size(), QSize(7, 3));
    QCOMPARE(pFill->format(), QImage::Format_RGB16);
    first.SetSelected(true);
    first.Clear();
    QVERIFY(!first.IsSelected());
    QCOMPARE(first.GetName(), QString());
    QCOMPARE(first.GetFillBitmap(), nullptr);
    QVERIFY(!first.GetRegion().HasHandle());
}

void TestTemplateModel::resetKeepsRegionsAndFlags()
{
    CTemplateModel model;
    AddSquares(model, 2);
    MakeAreas(model, { { 0 } });
    model.SetName(QStringLiteral("Rose"));
    model.SetSmoothLines(false);
    model.SetCorrectionMode(true);
    model.SetDocumentKind(CTemplateModel::kindTemplate);
    model.Reset();
    QCOMPARE(model.GetAreaCount(), 0);
    QCOMPARE(model.GetName(), QString());
    QCOMPARE(model.GetRegionCount(), 2);
    QVERIFY(!model.IsSmoothLines());
    QVERIFY(model.IsCorrectionMode());
    QCOMPARE(model.GetDocumentKind(), int(CTemplateModel::kindTemplate));
}

void TestTemplateModel::clicksMakeAndToggleRegions()
{
    CTemplateModel model;
    QVERIFY(LoadTwoCells(model));
    model.ToggleRegionAt(5.7f, 5.2f);
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(model.GetRegion(0)->IsSelected());
    // The cell grown by a pixel into the lines around it.
    QCOMPARE(model.GetRegion(0)->GetRegion().GetRegion(), QRegion(0, 0, 11, 10));
    model.ToggleRegionAt(5, 5); // a second click hits the region
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(!model.GetRegion(0)->IsSelected());
    model.ToggleRegionAt(15, 5);
    QCOMPARE(model.GetRegionCount(), 2);
    QCOMPARE(model.GetRegion(1)->GetRegion().GetRegion(), QRegion(10, 0, 10, 10));
    // Both grown regions cover the line at x = 10; the older one is hit.
    model.ToggleRegionAt(10, 5);
    QCOMPARE(model.GetRegionCount(), 2);
    QVERIFY(model.GetRegion(0)->IsSelected());
    QVERIFY(model.GetRegion(1)->IsSelected());
    model.ToggleRegionAt(25, 5); // off the mask
    model.ToggleRegionAt(-1, 5);
    QCOMPARE(model.GetRegionCount(), 2);
}

void TestTemplateModel::clickOnALineJoinsBothCells()
{
    CTemplateModel model;
    QVERIFY(LoadTwoCells(model));
    model.ToggleRegionAt(10, 5);
    QCOMPARE(model.GetRegionCount(), 1);
    QCOMPARE(model.GetRegion(0)->GetRegion().GetRegion(), QRegion(0, 0, 20, 10));
    CTemplateModel empty;
    empty.ToggleRegionAt(1, 1); // no mask: nothing to fill
    QCOMPARE(empty.GetRegionCount(), 0);
}

void TestTemplateModel::leakedRegionIsFound_data()
{
    QTest::addColumn<QStringList>("art");
    QTest::addColumn<QPoint>("made");
    QTest::addColumn<int>("madeGap");
    QTest::addColumn<QPoint>("clicked");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("leaked");
    const QStringList rooms = TwoRooms(3);
    QTest::newRow("leaked, gaps closed") << rooms << QPoint(6, 6) << 0 << QPoint(6, 6) << 4 << true;
    QTest::newRow("leaked, clicked where it leaked to") << rooms << QPoint(6, 6) << 0 << QPoint(22, 9) << 4 << true;
    QTest::newRow("leaked, no gap size") << rooms << QPoint(6, 6) << 0 << QPoint(6, 6) << 0 << false;
    QTest::newRow("leaked, gap size too small") << rooms << QPoint(6, 6) << 0 << QPoint(6, 6) << 2 << false;
    QTest::newRow("made with the gaps closed") << rooms << QPoint(6, 6) << 4 << QPoint(6, 6) << 4 << false;
    QTest::newRow("made with a larger gap size") << rooms << QPoint(6, 6) << 6 << QPoint(6, 6) << 4 << false;
    QTest::newRow("no gap, corners trimmed by the closing")
        << Triangle() << QPoint(14, 4) << 0 << QPoint(14, 4) << 4 << false;
    QTest::newRow("no gap, large closing") << Triangle() << QPoint(14, 4) << 0 << QPoint(14, 4) << 8 << false;
    QTest::newRow("off the region") << rooms << QPoint(6, 6) << 4 << QPoint(22, 6) << 4 << false;
}

// A region is offered the closed cell only where it reaches cells that the
// gap size parts from the clicked one, not where the closing merely trims
// corners too narrow for it.
void TestTemplateModel::leakedRegionIsFound()
{
    QFETCH(QStringList, art);
    QFETCH(QPoint, made);
    QFETCH(int, madeGap);
    QFETCH(QPoint, clicked);
    QFETCH(int, gap);
    QFETCH(bool, leaked);
    CTemplateModel model;
    model.GetMask() = MaskFromArt(art);
    model.ToggleRegionAt(float(made.x()), float(made.y()), madeGap);
    QCOMPARE(model.GetRegionCount(), 1);
    QCOMPARE(model.FindLeakedRegionAt(float(clicked.x()), float(clicked.y()), gap), leaked ? 0 : -1);
}

void TestTemplateModel::closedCellReplacesTheLeakedRegion()
{
    CTemplateModel model;
    model.GetMask() = MaskFromArt(TwoRooms(3));
    AddSquares(model, 1); // an older region elsewhere keeps its place
    model.GetRegion(0)->GetRegion().SetRegion(QRegion(40, 40, 5, 5));
    model.ToggleRegionAt(6, 6);
    const CRegion* pLeaked = model.GetRegion(1);
    QVERIFY(pLeaked->GetRegion().PtInRegion(22, 6));
    const QString strName = pLeaked->GetName();
    QVERIFY(model.CreateAreaFromSelection(QStringLiteral("Rooms")));
    model.DeselectAllRegions();

    QCOMPARE(model.FindLeakedRegionAt(6, 6, 4), 1);
    std::unique_ptr<CRegion> pOld;
    QVERIFY(model.CloseRegionGaps(1, 6, 6, 4, &pOld));
    QCOMPARE(pOld.get(), pLeaked);
    QCOMPARE(model.GetRegionCount(), 2);
    const CRegion* pClosed = model.GetRegion(1);
    QVERIFY(pClosed != pLeaked);
    // The left room alone, as a fresh click with the gaps closed makes it.
    CTemplateModel fresh;
    fresh.GetMask() = MaskFromArt(TwoRooms(3));
    fresh.ToggleRegionAt(6, 6, 4);
    QCOMPARE(pClosed->GetRegion().GetRegion(), fresh.GetRegion(0)->GetRegion().GetRegion());
    QVERIFY(!pClosed->GetRegion().PtInRegion(22, 6));
    QVERIFY(pClosed->IsSelected());
    // Same name, so the same area.
    QCOMPARE(pClosed->GetName(), strName);
    QCOMPARE(model.GetArea(0)->GetMembers(), QStringList { strName });
    // Closed now: a second click toggles it as any region.
    QCOMPARE(model.FindLeakedRegionAt(6, 6, 4), -1);
    model.ToggleRegionAt(6, 6, 4);
    QVERIFY(!pClosed->IsSelected());
    // The right room is free for a region of its own.
    model.ToggleRegionAt(22, 6, 4);
    QCOMPARE(model.GetRegionCount(), 3);

    // Nothing for an invalid index or a click that takes nothing.
    QVERIFY(!model.CloseRegionGaps(3, 6, 6, 4));
    QVERIFY(!model.CloseRegionGaps(-1, 6, 6, 4));
    QVERIFY(!model.CloseRegionGaps(1, 0, 0, 4));
    QCOMPARE(model.GetRegion(1), pClosed);
}

// One change of the history: undone, the leaked region is back at its place
// with its selection; redone, the closed one.
void TestTemplateModel::closingTheGapsIsUndone()
{
    CTemplateModel model;
    model.GetMask() = MaskFromArt(TwoRooms(3));
    model.ToggleRegionAt(6, 6);
    AddSquares(model, 1); // a later region keeps its place behind it
    const CRegion* pLeaked = model.GetRegion(0);
    const QRegion leaked = pLeaked->GetRegion().GetRegion();

    CModelChange change;
    change.Begin(model);
    std::unique_ptr<CRegion> pOld;
    QVERIFY(model.CloseRegionGaps(0, 6, 6, 4, &pOld));
    std::vector<std::pair<int, std::unique_ptr<CRegion>>> taken;
    taken.emplace_back(0, std::move(pOld));
    change.TakeRegions(std::move(taken));
    change.End(model);
    QVERIFY(!change.IsEmpty());
    const QRegion closed = model.GetRegion(0)->GetRegion().GetRegion();
    QVERIFY(closed != leaked);
    QVERIFY(change.GetChangedPixels().contains(QPoint(22, 6)));

    change.Undo(model);
    QCOMPARE(model.GetRegionCount(), 2);
    QCOMPARE(model.GetRegion(0), pLeaked);
    QCOMPARE(model.GetRegion(0)->GetRegion().GetRegion(), leaked);
    QVERIFY(model.GetRegion(0)->IsSelected());
    QCOMPARE(model.FindLeakedRegionAt(6, 6, 4), 0);
    change.Redo(model);
    QCOMPARE(model.GetRegionCount(), 2);
    QCOMPARE(model.GetRegion(0)->GetRegion().GetRegion(), closed);
    QCOMPARE(model.FindLeakedRegionAt(6, 6, 4), -1);
}

void TestTemplateModel::clicksGoThroughTheView()
{
    CTemplateModel model;
    CRecordingView view;
    view.m_scroll = QPoint(3, 0);
    view.m_fOffsetX = 1.5f;
    view.m_fOffsetY = 2.0f;
    model.SetView(&view);
    QVERIFY(LoadTwoCells(model));
    // Template pixel: 2 + trunc(3 - 1.5) = 3 and 3 + trunc(0 - 2) = 1, in the left cell.
    model.ToggleRegionAt(2, 3);
    QCOMPARE(model.GetRegionCount(), 1);
    QCOMPARE(view.m_nRedraws, 1);
    // Back into the view: trunc(-3 + 1.5) = -1 and trunc(0 + 2) = 2.
    QCOMPARE(view.m_invalidated, QList<QRegion> { QRegion(-1, 2, 11, 10) });
    QVERIFY(view.m_bErased);
    model.ToggleRegionAt(2, 3);
    QVERIFY(!model.GetRegion(0)->IsSelected());
    QCOMPARE(view.m_invalidated.size(), 2);
}

void TestTemplateModel::clicksFarOffTheTemplateDoNothing_data()
{
    // Points beyond what an int holds, alone or with the view's scroll
    // position (the sanitizer build catches a conversion or sum that overflows).
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QPoint>("scroll");
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    QTest::newRow("x = INT_MAX") << 2147483647.0f << 0.0f << QPoint();
    QTest::newRow("x below INT_MIN") << -2147483904.0f << 5.0f << QPoint();
    QTest::newRow("y = 1e30") << 5.0f << 1e30f << QPoint();
    QTest::newRow("NaN") << fNaN << 5.0f << QPoint();
    QTest::newRow("infinity") << 5.0f << -fInf << QPoint();
    QTest::newRow("scrolled past INT_MAX") << 1000.0f << 5.0f << QPoint(2147483000, 0);
    QTest::newRow("scrolled below INT_MIN") << -1000.0f << 5.0f << QPoint(0, -2147483000);
}

void TestTemplateModel::clicksFarOffTheTemplateDoNothing()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QPoint, scroll);
    CTemplateModel model;
    QVERIFY(LoadTwoCells(model));
    model.ToggleRegionAt(5, 5); // a region, selected
    CRecordingView view;
    view.m_scroll = scroll;
    model.SetView(&view);
    model.ToggleRegionAt(x, y); // neither toggles it nor makes another
    QCOMPARE(model.GetRegionCount(), 1);
    QVERIFY(model.GetRegion(0)->IsSelected());
    QCOMPARE(view.m_nRedraws, 0);
}

void TestTemplateModel::textureGroupTest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("matches");
    QTest::newRow("group folder inside a string") << "/home/u/textures/stone" << true;
    QTest::newRow("string inside the rest") << "/home/u/textures/wood/oak.jpg" << true;
    QTest::newRow("no string matches") << "/home/u/textures/metal/rust.jpg" << false;
    QTest::newRow("letter case counts") << "/home/u/textures/Stone" << false;
}

void TestTemplateModel::textureGroupTest()
{
    QFETCH(QString, path);
    QFETCH(bool, matches);
    CTemplateModel model;
    QVERIFY(!model.MatchesTextureGroup(path, QStringLiteral("/home/u/textures/")));
    const QByteArray body = QByteArrayLiteral("TINTOVERA") + Dword(0) + Str("") + Dword(0) + Dword(0) + Dword(2)
                            + Str("stone|marble") + Str("wood") + Dword(0) + Dword(0) + Dword(0) + QByteArray(24, '\0');
    QCOMPARE(LoadBytes(model, body), 0);
    QCOMPARE(model.MatchesTextureGroup(path, QStringLiteral("/home/u/textures/")), matches);
}

QTEST_GUILESS_MAIN(TestTemplateModel)
#include "tst_templatemodel.moc"
