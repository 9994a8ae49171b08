/*
 * Tests the Areas panel: its list of the model's areas, a combo of texture groups taken from the
 * folders under the catalogue's textures folder and narrowed by the template's string list, and a
 * texture browser whose clicks fill the selected area of a mosavelle. PanelFixture builds that
 * catalogue on disk, loads a two-area model into a document and hands document, model and view to
 * the panel through SetDocument. Tests then click list items and browser cells as a user would and
 * read back the model, the undo history and pixels of the view's back buffer. Others change the
 * textures folder on disk or the document's string list and expect the panel to follow.
 */
#include "catalog/TextureBrowser.h"
#include "docview/AreaListBox.h"
#include "docview/AreasPanel.h"
#include "docview/CommandIds.h"
#include "docview/TintoveraDoc.h"
#include "docview/TintoveraViewBase.h"
#include "model/TemplateModel.h"

#include "CatalogFixture.h"
#include "ModelTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Opaque colours compared with fills and view pixels; in these tests a selected unfilled region
// shows red and an unselected unfilled one white.
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kWhite = 0xffffffff;

// A mosavelle document whose model the tests reach directly.
class CModelDoc : public CTintoveraDoc {
public:
    using CModelDocument::m_model;
};

// The rectangle given twice after the same four leading ints; RegionData(16, 0, 32, 16) covers the
// right half of the 32-wide mask.
QByteArray RegionData(int nLeft, int nTop, int nRight, int nBottom)
{
    return Ints({ 32, 1, 1, 16, nLeft, nTop, nRight, nBottom, nLeft, nTop, nRight, nBottom });
}

// An area record: its name, a dword 1, the one region it names, and a dword 0.
QByteArray AreaRecord(const QByteArray& name, const QByteArray& member)
{
    return Str(name) + Dword(1) + Str(member) + Dword(0);
}

// A white 32 x 16 template of two regions side by side, "r1" on the left
// and "r2" on the right, each the one member of an area.
QByteArray TwoAreaBody(const QByteArrayList& areaNames, const QStringList& strings)
{
    // The block starts with its count; the first area gets region r1 and every later one r2, so a
    // third area such as "Extra" also names r2.
    QByteArray areas = Dword(quint32(areaNames.size()));
    for (int i = 0; i < areaNames.size(); ++i)
        areas += AreaRecord(areaNames.at(i), i == 0 ? "r1" : "r2");
    // The template's string list, which decides the texture groups the panel offers: a count, then
    // each string as UTF-8.
    QByteArray stringList = Dword(quint32(strings.size()));
    for (const QString& str : strings)
        stringList += Str(str.toUtf8());
    const QByteArray regions =
        Dword(2) + RegionRecord("r1", RegionData(0, 0, 16, 16)) + RegionRecord("r2", RegionData(16, 0, 32, 16));
    // Every mask byte is 0xff, four bytes to each of the 16 rows, which the view shows white
    // wherever no area is selected or filled.
    const QByteArray mask = Dword(32) + Dword(16) + MaskHeader(32, 16, 4) + QByteArray(16 * 4, char(0xff));
    return Body(Str("Panel"), areas, Dword(0), stringList, regions, mask);
}

// An 8 x 8 single-colour texture; fills are read at (3, 3) or (0, 0), both inside it.
QImage Solid(QRgb colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// No two pixels of its top-left 48 x 23 alike.
QImage Pattern()
{
    // Red x * 4 and green y * 8 never wrap for x < 60 and y < 30, so each pixel differs from every
    // other; pixel (1, 2), for example, is (4, 16, 253).
    QImage image(60, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, 255 - x * 2));
    return image;
}

QString Describe(QRgb colour)
{
    // Alpha is left out; kBlue reads "(0, 0, 255)" in a failure message.
    return QStringLiteral("(%1, %2, %3)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

QStringList ComboTexts(const QComboBox* pCombo)
{
    QStringList texts;
    for (int i = 0; i < pCombo->count(); ++i)
        texts.append(pCombo->itemText(i));
    return texts;
}

// The names of the files the browser shows.
QStringList ShownFiles(const CTextureBrowser* pBrowser)
{
    // File names only, since the full paths carry the temporary catalogue folder.
    QStringList names;
    for (int i = 0; i < pBrowser->GetCount(); ++i)
        names.append(QFileInfo(pBrowser->GetDisplayPath(i)).fileName());
    return names;
}

QStringList ListTexts(const QListWidget* pList)
{
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts.append(pList->item(i)->text());
    return texts;
}

// A catalogue of texture groups, a document with its model and a view, and
// the panel, shown.
struct PanelFixture : CatalogFixture {
    // "granite" holds two pictures and a text file; "Granite" differs only in case, "old granite
    // tiles" contains "granite", "granite.png" is a file rather than a folder, and "marble" is a
    // symbolic link, so each rule of group matching has a case to test.
    PanelFixture()
    {
        MakeFolder(QStringLiteral("textures/granite"));
        Solid(kBlue).save(Path(QStringLiteral("textures/granite/blue.png")));
        Pattern().save(Path(QStringLiteral("textures/granite/pattern.png")));
        WriteFile(QStringLiteral("textures/granite/zz-notes.txt"), "no picture");
        MakeFolder(QStringLiteral("textures/old granite tiles"));
        Solid(kRed).save(Path(QStringLiteral("textures/old granite tiles/red.png")));
        MakeFolder(QStringLiteral("textures/Granite"));
        Solid(kRed).save(Path(QStringLiteral("textures/Granite/upper.png")));
        MakeFolder(QStringLiteral("textures/wood"));
        Solid(kRed).save(Path(QStringLiteral("textures/wood/oak.png")));
        Solid(kRed).save(Path(QStringLiteral("textures/granite.png")));
        // A group kept elsewhere, linked into the catalogue.
        MakeFolder(QStringLiteral("shared/marble"));
        Solid(kBlue).save(Path(QStringLiteral("shared/marble/veined.png")));
        // On Unix QFile::link makes a symbolic link; the tests expect the linked folder to count
        // as a group.
        QFile::link(Path(QStringLiteral("shared/marble")), Path(QStringLiteral("textures/marble")));
        // Shown at once, so geometry checks see a laid-out panel even when Show is never called.
        panel.show();
    }

    // Loads the document's model and shows it in the view and the panel.
    void Show(int nKind, const QStringList& strings = { QStringLiteral("granite") })
    {
        // The model gets its content and kind before the view refreshes and before SetDocument, so
        // view and panel both read the final model; the kind decides whether texture clicks fill.
        QCOMPARE(LoadBytes(document.m_model, TwoAreaBody({ "Left", "Right" }, strings)), 0);
        document.m_model.SetDocumentKind(nKind);
        view.resize(200, 100);
        view.show();
        // The view must be on screen before its back buffer is drawn, and the panel before clicks
        // reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.RefreshAfterLoad();
        view.UpdateBackBuffer();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Passing the view lets selections and fills reach the picture; false leaves the force
        // rule out here.
        panel.SetDocument(&document, &document.m_model, &view, false);
    }

    // A real mouse click on the item's centre, so the panel's own selection handling runs.
    void ClickArea(int nIndex) const
    {
        CAreaListBox* pList = panel.GetAreaList();
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pList->visualItemRect(pList->item(nIndex)).center());
    }

    // Assumes cells laid out row by row from the viewport's top left, as many to a row as fit, at
    // least one; with 100 x 75 cells in a 200-wide viewport, position 1 is clicked at (150, 37)
    // and position 2 at (50, 112).
    void ClickTexture(int nPosition) const
    {
        CTextureBrowser* pBrowser = panel.GetTextureBrowser();
        const QSize cell = pBrowser->GetCellSize();
        const int nColumns = std::max(1, pBrowser->viewport()->width() / cell.width());
        const QPoint centre(cell.width() * (nPosition % nColumns) + cell.width() / 2,
                            cell.height() * (nPosition / nColumns) + cell.height() / 2);
        QTest::mouseClick(pBrowser->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    // The view's picture of a model pixel, brought up to date as a paint would.
    QRgb ViewPixel(int x, int y)
    {
        // The back buffer is redrawn only on request, so it is refreshed before each read; (8, 8)
        // lies in r1 and (24, 8) in r2.
        view.UpdateBackBuffer();
        return view.GetBackBuffer().pixel(x, y);
    }

    // Member order matters: the document is built before the view that takes its address and
    // outlives it, and the panel is destroyed first.
    CModelDoc document;
    CTintoveraViewBase view { &document };
    CAreasPanel panel;
};

} // namespace

class TestAreasPanel : public QObject {
    Q_OBJECT

private slots:
    void layoutAndCells();
    void withoutDocumentEverythingIsEmpty_data();
    void withoutDocumentEverythingIsEmpty();
    void groupsAreTheFoldersTheTemplateAllows_data();
    void groupsAreTheFoldersTheTemplateAllows();
    void textureClickFillsOnlyMosavelles_data();
    void textureClickFillsOnlyMosavelles();
    void sameTextureClickedTwiceAppliesTwice();
    void textureClickWithoutAreaMarksModified();
    void textureClicksAreUndoneOneByOne();
    void areaSelectionSelectsItsRegions();
    void setDocumentForceRule_data();
    void setDocumentForceRule();
    void swatchShowsTheFillAtItsOwnSize();
    void groupsFollowTheTexturesFolder_data();
    void groupsFollowTheTexturesFolder();
    void groupsFollowTheDocumentsList();
    void twoDocumentsKeepTheirOwnGroups();
};

void TestAreasPanel::layoutAndCells()
{
    PanelFixture fixture;
    const CAreasPanel& panel = fixture.panel;
    QCOMPARE(panel.windowTitle(), QStringLiteral("Areas"));
    QVERIFY(panel.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!panel.isModal());
    // ClickTexture's column arithmetic depends on this cell size and on the viewport width checked
    // below.
    QCOMPARE(panel.GetTextureBrowser()->GetCellSize(), QSize(100, 75));
    // From the top: the list, the groups, the textures.
    QVERIFY(panel.GetAreaList()->geometry().bottom() < panel.GetGroupList()->geometry().top());
    QVERIFY(panel.GetGroupList()->geometry().bottom() < panel.GetTextureBrowser()->geometry().top());
    // Two texture columns side by side.
    QVERIFY(panel.GetTextureBrowser()->viewport()->width() >= 200);
}

void TestAreasPanel::withoutDocumentEverythingIsEmpty_data()
{
    // Both rows must end empty: one never calls SetDocument, the other picks an area and then
    // passes nulls, which must also clear the selection to -1.
    QTest::addColumn<bool>("bShownFirst");
    QTest::newRow("never given a document") << false;
    QTest::newRow("document let go") << true;
}

void TestAreasPanel::withoutDocumentEverythingIsEmpty()
{
    QFETCH(bool, bShownFirst);
    PanelFixture fixture;
    if (bShownFirst) {
        fixture.Show(CTemplateModel::kindMosavelle);
        QCOMPARE(fixture.panel.GetAreaList()->count(), 2);
        QVERIFY(fixture.panel.GetTextureBrowser()->GetCount() > 0);
        fixture.ClickArea(0);
        fixture.panel.SetDocument(nullptr, nullptr, nullptr, false);
    }
    QCOMPARE(fixture.panel.GetDocument(), nullptr);
    QCOMPARE(fixture.panel.GetModel(), nullptr);
    QCOMPARE(fixture.panel.GetAreaList()->count(), 0);
    QCOMPARE(fixture.panel.GetGroupList()->count(), 0);
    QCOMPARE(fixture.panel.GetTextureBrowser()->GetCount(), 0);
    QCOMPARE(fixture.panel.GetSelectedArea(), -1);
}

void TestAreasPanel::groupsAreTheFoldersTheTemplateAllows_data()
{
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("firstTextures");
    QTest::addColumn<QStringList>("secondTextures");
    // Letter case counts; a string inside a longer folder name allows it.
    QTest::newRow("granite") << QStringList { "granite" } << QStringList { "granite", "old granite tiles" }
                             << QStringList { "blue.png", "pattern.png", "zz-notes.txt" } << QStringList { "red.png" };
    // A template that names no group offers every group.
    QTest::newRow("empty string list") << QStringList()
                                       << QStringList { "Granite", "granite", "marble", "old granite tiles", "wood" }
                                       << QStringList { "upper.png" }
                                       << QStringList { "blue.png", "pattern.png", "zz-notes.txt" };
    // Folder order, not string order.
    QTest::newRow("two strings") << QStringList { "wood", "Granite" } << QStringList { "Granite", "wood" }
                                 << QStringList { "upper.png" } << QStringList { "oak.png" };
    // With a single group the test returns before pressing Down, so the last column is unused.
    QTest::newRow("a linked folder is a group")
        << QStringList { "marble" } << QStringList { "marble" } << QStringList { "veined.png" } << QStringList();
    // No group at all: the combo's current index is -1 and the browser is empty.
    QTest::newRow("a file is no group") << QStringList { "granite.png" } << QStringList() << QStringList()
                                        << QStringList();
}

void TestAreasPanel::groupsAreTheFoldersTheTemplateAllows()
{
    QFETCH(QStringList, strings);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, firstTextures);
    QFETCH(QStringList, secondTextures);
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle, strings);
    QComboBox* pGroups = fixture.panel.GetGroupList();
    const CTextureBrowser* pBrowser = fixture.panel.GetTextureBrowser();
    const auto shownFiles = [pBrowser] {
        QStringList names;
        for (int i = 0; i < pBrowser->GetCount(); ++i)
            names.append(QFileInfo(pBrowser->GetDisplayPath(i)).fileName());
        return names;
    };
    QCOMPARE(ComboTexts(pGroups), groups);
    // The first group is picked on its own, or none when the list is empty.
    QCOMPARE(pGroups->currentIndex(), groups.isEmpty() ? -1 : 0);
    QCOMPARE(shownFiles(), firstTextures);
    if (groups.size() < 2)
        return;

    // The user picks the next group.
    pGroups->setFocus();
    // Moves the focused combo to the next item as a user would, so the panel's change handling
    // runs.
    QTest::keyClick(pGroups, Qt::Key_Down);
    QCOMPARE(pGroups->currentIndex(), 1);
    // The browser's folder is the group's folder under textures with a trailing slash, such as
    // ".../textures/old granite tiles/".
    QCOMPARE(pBrowser->GetFolder(), fixture.Path(QStringLiteral("textures/") + groups.at(1) + QLatin1Char('/')));
    QCOMPARE(shownFiles(), secondTextures);
}

void TestAreasPanel::textureClickFillsOnlyMosavelles_data()
{
    QTest::addColumn<int>("nKind");
    QTest::addColumn<int>("nTexture");
    QTest::addColumn<bool>("bFilled");
    QTest::newRow("mosavelle") << int(CTemplateModel::kindMosavelle) << 0 << true;
    QTest::newRow("template") << int(CTemplateModel::kindTemplate) << 0 << false;
    // Texture 2 of the granite group is zz-notes.txt, which the browser lists but which is no
    // picture.
    QTest::newRow("file that is no picture") << int(CTemplateModel::kindMosavelle) << 2 << false;
}

void TestAreasPanel::textureClickFillsOnlyMosavelles()
{
    QFETCH(int, nKind);
    QFETCH(int, nTexture);
    QFETCH(bool, bFilled);
    PanelFixture fixture;
    fixture.Show(nKind);
    fixture.ClickArea(0);
    QCOMPARE(fixture.panel.GetSelectedArea(), 0);
    fixture.ClickTexture(nTexture);
    // The clicked cell takes the focus even when nothing gets filled.
    QCOMPARE(fixture.panel.GetTextureBrowser()->GetFocus(), nTexture);

    const QImage* pFill = fixture.document.m_model.GetArea(0)->GetFillImage();
    QCOMPARE(pFill != nullptr, bFilled);
    // Only a real fill marks these documents modified, unlike a click with no area picked, which
    // does.
    QCOMPARE(fixture.document.IsModified(), bFilled);
    QCOMPARE(fixture.document.m_model.GetArea(1)->GetFillImage(), nullptr);
    if (pFill != nullptr)
        QCOMPARE(pFill->pixel(3, 3), kBlue);
    // The view shows the fill at once; otherwise the area stays selected red.
    const QRgb left = fixture.ViewPixel(8, 8);
    QVERIFY2(left == (bFilled ? kBlue : kRed), qPrintable(Describe(left)));
    // The right area is neither picked nor filled, so it stays white in every row.
    QCOMPARE(fixture.ViewPixel(24, 8), kWhite);
}

void TestAreasPanel::sameTextureClickedTwiceAppliesTwice()
{
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle);
    // The second click on texture 0 hits the cell already focused and counts as a reselection,
    // which must still fill the newly picked area.
    QSignalSpy reselected(fixture.panel.GetTextureBrowser(), &CThumbBrowser::Reselected);
    fixture.ClickArea(0);
    fixture.ClickTexture(0);
    QCOMPARE(reselected.size(), 0);
    fixture.ClickArea(1);
    fixture.ClickTexture(0);
    QCOMPARE(reselected.size(), 1);

    const QImage* pFill = fixture.document.m_model.GetArea(1)->GetFillImage();
    QVERIFY(pFill != nullptr);
    QCOMPARE(pFill->pixel(0, 0), kBlue);
    QCOMPARE(fixture.ViewPixel(24, 8), kBlue);
    // The left area keeps the blue of the first fill.
    QCOMPARE(fixture.ViewPixel(8, 8), kBlue);
}

void TestAreasPanel::textureClickWithoutAreaMarksModified()
{
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle);
    // No area is picked after Show.
    QCOMPARE(fixture.panel.GetSelectedArea(), -1);
    fixture.ClickTexture(0);
    QCOMPARE(fixture.panel.GetTextureBrowser()->GetFocus(), 0);
    // A mosavelle counts as modified even though no area gets a fill.
    QVERIFY(fixture.document.IsModified());
    QCOMPARE(fixture.document.m_model.GetArea(0)->GetFillImage(), nullptr);
    QCOMPARE(fixture.document.m_model.GetArea(1)->GetFillImage(), nullptr);
    QCOMPARE(fixture.ViewPixel(8, 8), kWhite);
}

void TestAreasPanel::textureClicksAreUndoneOneByOne()
{
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle);
    CTemplateModel& model = fixture.document.m_model;
    const auto fill = [&model](int nArea) {
        const QImage* pFill = model.GetArea(nArea)->GetFillImage();
        return pFill != nullptr ? pFill->pixel(0, 0) : 0u;
    };
    // With no area picked, then blue and the pattern on the left, blue on the right.
    fixture.ClickTexture(0);
    fixture.ClickArea(0);
    fixture.ClickTexture(0);
    fixture.ClickTexture(1);
    fixture.ClickArea(1);
    fixture.ClickTexture(0);
    const QRgb pattern = Pattern().pixel(0, 0);
    QCOMPARE(fill(0), pattern);
    QCOMPARE(fill(1), kBlue);
    // Four texture clicks give four history entries, including the one with no area picked; area
    // clicks add none.
    QCOMPARE(fixture.document.GetHistory().GetCount(), 4);

    // The fills before each click, and what the view shows on the left then
    // (the right area is the one picked now: the left is not selected).
    const QList<QRgb> leftFills { 0u, 0u, kBlue, pattern };
    // The last value is read from the view now, while it shows the pattern, rather than worked out
    // from the texture.
    const QList<QRgb> leftShown { kWhite, kWhite, kBlue, fixture.ViewPixel(8, 8) };
    // Each undo goes back one click, from the latest; the right area stays without a fill in every
    // step because only the last undo would touch it, and it runs first.
    for (int i = 3; i >= 0; --i) {
        fixture.document.OnCommand(Cmd::kUndo);
        QCOMPARE(fill(0), leftFills.at(i));
        QCOMPARE(fill(1), 0u);
        const QRgb left = fixture.ViewPixel(8, 8);
        QVERIFY2(left == leftShown.at(i), qPrintable(Describe(left)));
    }
    // Undoing every click returns the document to its unmodified state.
    QVERIFY(!fixture.document.IsModified());
    // The picked right area without its fill is selected red again.
    QCOMPARE(fixture.ViewPixel(24, 8), kRed);
    // Redoing the four clicks in order brings both fills back.
    for (int i = 0; i < 4; ++i)
        fixture.document.OnCommand(Cmd::kRedo);
    QCOMPARE(fill(0), pattern);
    QCOMPARE(fill(1), kBlue);
    QCOMPARE(fixture.ViewPixel(24, 8), kBlue);
    QVERIFY(fixture.document.IsModified());
}

void TestAreasPanel::areaSelectionSelectsItsRegions()
{
    PanelFixture fixture;
    // A template, so clicks only select.
    fixture.Show(CTemplateModel::kindTemplate);
    const CTemplateModel& model = fixture.document.m_model;
    fixture.ClickArea(1);
    QCOMPARE(fixture.panel.GetSelectedArea(), 1);
    QVERIFY(!model.GetRegion(0)->IsSelected());
    // Picking area 1 selects its one region, r2, and leaves r1 unselected.
    QVERIFY(model.GetRegion(1)->IsSelected());
    QCOMPARE(fixture.ViewPixel(24, 8), kRed);
    QCOMPARE(fixture.ViewPixel(8, 8), kWhite);

    // The region that leaves the selection is drawn anew as well.
    fixture.ClickArea(0);
    QVERIFY(model.GetRegion(0)->IsSelected());
    QVERIFY(!model.GetRegion(1)->IsSelected());
    QCOMPARE(fixture.ViewPixel(8, 8), kRed);
    QCOMPARE(fixture.ViewPixel(24, 8), kWhite);
    // Selection alone never marks the document modified.
    QVERIFY(!fixture.document.IsModified());
}

void TestAreasPanel::setDocumentForceRule_data()
{
    QTest::addColumn<bool>("bOtherDocument");
    QTest::addColumn<bool>("bForce");
    QTest::addColumn<QStringList>("areas");
    // The list shows the areas as they were when the document was last shown.
    QTest::newRow("same document") << false << false << QStringList { "Left", "Right" };
    // Forcing rereads the same document, so the area added since Show appears.
    QTest::newRow("same document, forced") << false << true << QStringList { "Left", "Right", "Extra" };
    QTest::newRow("another document") << true << false << QStringList { "Only" };
}

void TestAreasPanel::setDocumentForceRule()
{
    QFETCH(bool, bOtherDocument);
    QFETCH(bool, bForce);
    QFETCH(QStringList, areas);
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle);
    fixture.ClickArea(1);
    CModelDoc other;
    // One area only, holding r1, with "wood" as its only group.
    QCOMPARE(LoadBytes(other.m_model, TwoAreaBody({ "Only" }, { "wood" })), 0);
    // The shown model gains an area.
    QCOMPARE(LoadBytes(fixture.document.m_model, TwoAreaBody({ "Left", "Right", "Extra" }, { "wood" })), 0);

    CModelDoc* pDocument = bOtherDocument ? &other : &fixture.document;
    // With the same document and no force the panel keeps its list, its groups and its selection
    // of area 1; another document or a forced call rebuilds all three and clears the selection.
    fixture.panel.SetDocument(pDocument, &pDocument->m_model, nullptr, bForce);
    QCOMPARE(ListTexts(fixture.panel.GetAreaList()), areas);
    const bool bChanged = bOtherDocument || bForce;
    QCOMPARE(fixture.panel.GetDocument(), pDocument);
    // Unchanged, the groups are still those of the first Show's "granite" string.
    const QStringList groups = bChanged ? QStringList { "wood" } : QStringList { "granite", "old granite tiles" };
    QCOMPARE(ComboTexts(fixture.panel.GetGroupList()), groups);
    QCOMPARE(fixture.panel.GetSelectedArea(), bChanged ? -1 : 1);
}

void TestAreasPanel::swatchShowsTheFillAtItsOwnSize()
{
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle);
    CAreaListBox* pList = fixture.panel.GetAreaList();
    fixture.ClickArea(1);
    fixture.ClickTexture(1);
    QCOMPARE(QFileInfo(fixture.panel.GetTextureBrowser()->GetFocusedPath()).fileName(), QStringLiteral("pattern.png"));

    const QRect item = pList->visualItemRect(pList->item(1));
    // Rows are 25 pixels high, so item 1 starts right below item 0 at y 25.
    QCOMPARE(item.top(), 25);
    QCOMPARE(item.height(), 25);
    const QImage shown = pList->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = pList->palette().color(QPalette::Base).rgb();
    const QImage pattern = Pattern();
    // The swatch starts one pixel inside the item and matches the pattern pixel for pixel over 48
    // x 23, so it is copied at its own size, not scaled.
    for (int dy = 0; dy < 23; ++dy) {
        for (int dx = 0; dx < 48; ++dx) {
            const QRgb pixel = shown.pixel(item.left() + 1 + dx, item.top() + 1 + dy);
            QVERIFY2(pixel == pattern.pixel(dx, dy),
                     qPrintable(QStringLiteral("at %1, %2: %3").arg(dx).arg(dy).arg(Describe(pixel))));
        }
    }
    // A frame of background around the swatch, which is not scaled.
    for (const QPoint& point : { QPoint(item.left(), item.top() + 5), QPoint(item.left() + 49, item.top() + 5),
                                 QPoint(item.left() + 20, item.top()), QPoint(item.left() + 20, item.bottom()) })
        QVERIFY2(shown.pixel(point) == background, qPrintable(Describe(shown.pixel(point))));
    // The picked item's name part is highlighted; the other area has no swatch.
    QCOMPARE(shown.pixel(item.left() + 52, item.top() + 2), pList->palette().color(QPalette::Highlight).rgb());
    // At y 12, inside item 0, whose area has no fill and so no swatch.
    QCOMPARE(shown.pixel(item.left() + 20, 12), background);
}

void TestAreasPanel::groupsFollowTheTexturesFolder_data()
{
    QTest::addColumn<QStringList>("strings");
    QTest::addColumn<QString>("strPicked");
    QTest::addColumn<QString>("strChange");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<QStringList>("textures");
    // The five groups offered when the string list is empty; moving a file leaves them as they
    // are.
    const QStringList all { "Granite", "granite", "marble", "old granite tiles", "wood" };
    // The group picked stays shown while the others come and go.
    QTest::newRow("group added") << QStringList() << "wood"
                                 << "mkdir aspen"
                                 << QStringList { "Granite", "aspen", "granite", "marble", "old granite tiles", "wood" }
                                 << "wood" << QStringList { "oak.png" };
    QTest::newRow("group deleted") << QStringList() << "wood"
                                   << "rmdir Granite"
                                   << QStringList { "granite", "marble", "old granite tiles", "wood" } << "wood"
                                   << QStringList { "oak.png" };
    // When the shown group's folder goes, the combo falls back to the first group left.
    QTest::newRow("shown group deleted") << QStringList() << "wood"
                                         << "rmdir wood"
                                         << QStringList { "Granite", "granite", "marble", "old granite tiles" }
                                         << "Granite" << QStringList { "upper.png" };
    // A new folder whose name contains the template's string joins the groups.
    QTest::newRow("group added that the template names")
        << QStringList { "granite" } << "old granite tiles"
        << "mkdir granite chips" << QStringList { "granite", "granite chips", "old granite tiles" }
        << "old granite tiles" << QStringList { "red.png" };
    QTest::newRow("texture added") << QStringList { "wood" } << "wood"
                                   << "add wood/pine.png" << QStringList { "wood" } << "wood"
                                   << QStringList { "oak.png", "pine.png" };
    QTest::newRow("texture deleted") << QStringList { "wood" } << "wood"
                                     << "delete wood/oak.png" << QStringList { "wood" } << "wood" << QStringList();
    QTest::newRow("texture moved to the shown group")
        << QStringList() << "wood"
        << "move Granite/upper.png wood/upper.png" << all << "wood" << QStringList { "oak.png", "upper.png" };
    QTest::newRow("texture moved away from the shown group")
        << QStringList() << "wood"
        << "move wood/oak.png Granite/oak.png" << all << "wood" << QStringList();
}

void TestAreasPanel::groupsFollowTheTexturesFolder()
{
    QFETCH(QStringList, strings);
    QFETCH(QString, strPicked);
    QFETCH(QString, strChange);
    QFETCH(QStringList, groups);
    QFETCH(QString, strShown);
    QFETCH(QStringList, textures);
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle, strings);
    QComboBox* pGroups = fixture.panel.GetGroupList();
    pGroups->setCurrentIndex(pGroups->findText(strPicked));
    QCOMPARE(pGroups->currentText(), strPicked);

    // Changed on disk, as another program or another window of this one does it.
    const QStringList words = strChange.split(QLatin1Char(' '));
    const QString strTextures = fixture.Path(QStringLiteral("textures/"));
    const QString strArgument = strChange.section(QLatin1Char(' '), 1);
    if (words.at(0) == "mkdir")
        QVERIFY(QDir(strTextures).mkdir(strArgument));
    else if (words.at(0) == "rmdir")
        QVERIFY(QDir(strTextures + strArgument).removeRecursively());
    else if (words.at(0) == "add")
        QVERIFY(Solid(kBlue).save(strTextures + strArgument));
    else if (words.at(0) == "delete")
        QVERIFY(QFile::remove(strTextures + strArgument));
    else
        QVERIFY(QFile::rename(strTextures + words.at(1), strTextures + words.at(2)));

    const CTextureBrowser* pBrowser = fixture.panel.GetTextureBrowser();
    // Polls while processing events, since the panel sees the disk change only after events run.
    QTRY_COMPARE(ComboTexts(pGroups), groups);
    QTRY_COMPARE(ShownFiles(pBrowser), textures);
    QCOMPARE(pGroups->currentText(), strShown);
    QCOMPARE(pBrowser->GetFolder(), strTextures + strShown + QLatin1Char('/'));
}

void TestAreasPanel::groupsFollowTheDocumentsList()
{
    PanelFixture fixture;
    // An empty string list offers all five groups.
    fixture.Show(CTemplateModel::kindTemplate, {});
    QComboBox* pGroups = fixture.panel.GetGroupList();
    QCOMPARE(pGroups->count(), 5);
    CTemplateModel& model = fixture.document.m_model;
    // Recording the edit updates the panel at once, and so do its undo and redo.
    fixture.document.RecordEdit(QStringLiteral("Texture groups"), true,
                                [&model](CModelChange&) { model.SetStrings({ QStringLiteral("wood") }); });
    QCOMPARE(ComboTexts(pGroups), QStringList { "wood" });
    QCOMPARE(ShownFiles(fixture.panel.GetTextureBrowser()), QStringList { "oak.png" });
    fixture.document.OnCommand(Cmd::kUndo);
    QCOMPARE(pGroups->count(), 5);
    fixture.document.OnCommand(Cmd::kRedo);
    QCOMPARE(ComboTexts(pGroups), QStringList { "wood" });
}

void TestAreasPanel::twoDocumentsKeepTheirOwnGroups()
{
    PanelFixture fixture;
    fixture.Show(CTemplateModel::kindMosavelle, { "wood" });
    CModelDoc other;
    QCOMPARE(LoadBytes(other.m_model, TwoAreaBody({ "Only" }, { "marble" })), 0);
    QComboBox* pGroups = fixture.panel.GetGroupList();
    const CTextureBrowser* pBrowser = fixture.panel.GetTextureBrowser();
    QCOMPARE(ComboTexts(pGroups), QStringList { "wood" });

    // The other document is shown without a view.
    fixture.panel.SetDocument(&other, &other.m_model, nullptr, false);
    QCOMPARE(ComboTexts(pGroups), QStringList { "marble" });
    QCOMPARE(ShownFiles(pBrowser), QStringList { "veined.png" });
    // The list of the document not shown changes: the panel stays with the one it shows.
    CTemplateModel& model = fixture.document.m_model;
    fixture.document.RecordEdit(QStringLiteral("Texture groups"), true,
                                [&model](CModelChange&) { model.SetStrings({ QStringLiteral("Granite") }); });
    // Its model changed, but the panel still shows the other document's groups.
    QCOMPARE(ComboTexts(pGroups), QStringList { "marble" });
    QCOMPARE(ShownFiles(pBrowser), QStringList { "veined.png" });

    // Going back rereads the first document's list as it is now.
    fixture.panel.SetDocument(&fixture.document, &model, &fixture.view, false);
    QCOMPARE(ComboTexts(pGroups), QStringList { "Granite" });
    QCOMPARE(ShownFiles(pBrowser), QStringList { "upper.png" });
    // The first document's list changing no longer reaches the panel once the other is shown.
    fixture.panel.SetDocument(&other, &other.m_model, nullptr, false);
    // The undo brings "wood" back in the first model, yet the panel keeps the other document's
    // groups.
    fixture.document.OnCommand(Cmd::kUndo);
    QCOMPARE(ComboTexts(pGroups), QStringList { "marble" });
}

QTEST_MAIN(TestAreasPanel)
#include "tst_areaspanel.moc"
