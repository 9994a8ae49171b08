/*
 * Exercises mosavelle documents and their views in a shown MDI area: choosing a template, saving
 * under a new name, showing fills, centring and scrolling, repainting after an area is coloured,
 * exporting pictures and printing. MosavelleFixture makes a temporary folder with catalogue
 * subfolders, points the global folder settings at them and registers a document template for
 * ".clr" files whose factories make the document, frame and view. Dialogs opened by a command are
 * answered in order by answers queued on a CModalAnswerer, messages go to a scripted prompter, and
 * CRecordingPanel serves as the Areas panel while it lives. Most tests open a cell template
 * written by WriteCells and compare the model, back buffers, screen grabs or written files.
 */
#include "docview/AreasPanelHost.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraDoc.h"
#include "docview/TintoveraView.h"
#include "export/widgets/ExportDialog.h"
#include "settings/FolderSettings.h"
#include "settings/RecentFileList.h"
#include "support/widgets/ProgressDialog.h"

#include "CellTemplate.h"
#include "DocTestSupport.h"
#include "ModalAnswerer.h"
#include "PickerAnswers.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Records what the documents and views ask of the Areas panel.
class CRecordingPanel : public IAreasPanelHost {
public:
    // Installs itself as the global Areas panel host and removes itself when destroyed; the tests
    // declare it before the fixture, so it is still installed while the fixture's documents close.
    CRecordingPanel() { SetAreasPanelHost(this); }
    ~CRecordingPanel() override { SetAreasPanelHost(nullptr); }
    void AttachAreasPanel(CDocument* pDocument, CTemplateModel* pModel, CView*, bool bForce) override
    {
        // An unforced call for the document already shown is ignored and leaves m_forced
        // unchanged; a forced call, another document or a null one is recorded, with m_nAreas at
        // -1 when no model comes.
        if (!bForce && pDocument == m_pDocument && pDocument != nullptr)
            return;
        m_pDocument = pDocument;
        m_nAreas = pModel != nullptr ? pModel->GetAreaCount() : -1;
        m_forced.append(bForce);
    }
    // Never reports a selected area.
    int GetSelectedAreaIndex() const override { return -1; }
    CDocument* GetAreasPanelDocument() const override { return m_pDocument; }

    CDocument* m_pDocument = nullptr;
    int m_nAreas = -1;
    QList<bool> m_forced;
};

// Mosavelles in an MDI area as the program shows them, with catalogue
// folders of their own in a temporary folder.
struct MosavelleFixture {
    MosavelleFixture()
        : manager(&area, &recent)
    {
        // The three subfolders the global folder settings are pointed at, each given with a
        // trailing slash.
        for (const char* pszName : { "templates", "mosavelles", "export" })
            QDir(dir.path()).mkdir(QString::fromLatin1(pszName));
        g_folders.templatesFolder = Path(QStringLiteral("templates/"));
        g_folders.mosavellesFolder = Path(QStringLiteral("mosavelles/"));
        g_folders.exportFolder = Path(QStringLiteral("export/"));
        // The manager owns the template; pMosavelles keeps a plain pointer to it for
        // OpenNewDocument.
        pMosavelles = manager.AddDocTemplate(std::make_unique<CDocTemplate>(
            QStringLiteral(".clr"), 129, [] { return new CTintoveraDoc; }, [] { return new QMdiSubWindow; },
            [](CDocument* pDocument) { return new CTintoveraView(pDocument); }));
        // Shown, so that views are painted and can be grabbed.
        area.resize(800, 600);
        area.show();
    }

    QString Path(const QString& strRelative) const { return dir.path() + QLatin1Char('/') + strRelative; }
    // A file of a cell template, coloured when given colours (one per area).
    QString WriteCells(const QString& strRelative, const QSize& size, int nColumns, int nRows,
                       const QList<QRgb>& colours = {}) const
    {
        // Colours go to areas 0 up to colours.size() - 1 and the rest stay unfilled; an empty
        // string comes back when writing fails, which callers check with isEmpty.
        CTemplateModel model;
        BuildCellTemplate(model, size, nColumns, nRows);
        for (int i = 0; i < colours.size(); ++i)
            model.SetAreaImage(i, SolidTexture(colours.at(i)));
        return WriteModelFile(model, Path(strRelative)) ? Path(strRelative) : QString();
    }
    CTintoveraDoc* NewMosavelle()
    {
        // The callback titles the new document Mosavelle1 and connects its first view; such a
        // document has an empty model, width 0, until a template is chosen.
        return qobject_cast<CTintoveraDoc*>(manager.OpenNewDocument(pMosavelles, [](CDocument* pDocument) {
            pDocument->SetTitle(QStringLiteral("Mosavelle1"));
            static_cast<CTintoveraDoc*>(pDocument)->ConnectFirstView();
            return true;
        }));
    }
    static CTintoveraView* ViewOf(CDocument* pDocument)
    {
        // Null when the first view is not a CTintoveraView.
        return dynamic_cast<CTintoveraView*>(pDocument->GetFirstView());
    }

    QTemporaryDir dir;
    QMdiArea area;
    CRecentFileList recent { 16 };
    // Built on area and recent, which are declared before it, so both exist first and are
    // destroyed after it.
    CDocManager manager;
    CDocTemplate* pMosavelles = nullptr;
};

// An 8 x 8 texture whose pixels all differ.
QImage ShadedTexture()
{
    // Pixel (x, y) gets red 30x, green 30y and blue 90, so all 64 differ and any shift of the
    // texture shows; pixel (2, 1), used below, is (60, 30, 90).
    QImage texture(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.setPixel(x, y, qRgb(x * 30, y * 30, 90));
    return texture;
}

// The colour of the model pixel as the view shows it on the screen.
QRgb Shown(CTintoveraView* pView, const QPoint& modelPixel)
{
    const QImage screen = pView->viewport()->grab().toImage();
    // Adding 0.5 maps the centre of the model pixel, so a fractional offset still lands inside it;
    // model pixel (60, 100) is looked up at (60.5, 100.5).
    return screen.pixel(pView->ModelToClient(QPointF(modelPixel) + QPointF(0.5, 0.5)).toPoint());
}

// The drawing commands of a PDF's content streams, inflated where Qt
// compressed them.
QByteArray PageContents(const QByteArray& pdf)
{
    QByteArray contents;
    qsizetype nFrom = 0;
    while (true) {
        // Each pass takes the bytes between a "stream" keyword and the next "endstream"; the
        // search resumes nine bytes on, past "endstream", so the "stream" inside that keyword is
        // not taken for a new one.
        const qsizetype nStream = pdf.indexOf("stream", nFrom);
        if (nStream < 0)
            break;
        qsizetype nStart = nStream + 6;
        // Skips the line break after the keyword, whether CR, LF or both.
        while (nStart < pdf.size() && (pdf.at(nStart) == '\r' || pdf.at(nStart) == '\n'))
            ++nStart;
        const qsizetype nEnd = pdf.indexOf("endstream", nStart);
        if (nEnd < 0)
            break;
        const QByteArray data = pdf.mid(nStart, nEnd - nStart);
        // qUncompress wants the expected size in front; it grows beyond it as needed.
        const QByteArray inflated = qUncompress(QByteArray("\x00\x01\x00\x00", 4) + data);
        // qUncompress gives an empty array for data that is not zlib, and such a stream is kept as
        // it is.
        contents += (inflated.isEmpty() ? data : inflated) + '\n';
        nFrom = nEnd + 9;
    }
    return contents;
}

// Keeps the status texts that reach a window, as its status bar would show them.
class CStatusRecorder : public QObject {
public:
    explicit CStatusRecorder(QWidget* pWindow) { pWindow->installEventFilter(this); }
    // Returning false lets the tip go on to the window; only tips sent to the watched object are
    // kept.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::StatusTip)
            m_tips.append(static_cast<QStatusTipEvent*>(pEvent)->tip());
        return false;
    }
    QStringList m_tips;
};

// Answers the export dialog keeping the proposed name as PNG (or a name in a
// missing folder, or Cancel), and notes the proposed number.
CModalAnswerer::Answer ExportProposed(const QString& strHow, QList<int>& numbers)
{
    // numbers is captured by reference and must still exist whenever this answer runs; any modal
    // other than the export dialog is closed unanswered.
    return [strHow, &numbers](QWidget* pModal) {
        auto* pDialog = qobject_cast<CExportDialog*>(pModal);
        if (pDialog == nullptr) {
            pModal->close();
            return;
        }
        static const QRegularExpression number(QStringLiteral("export(\\d+)\\.bmp$"));
        // A proposal not of the form exportN.bmp gives 0, which the test rules out.
        numbers.append(number.match(pDialog->FileNameEdit()->text()).captured(1).toInt());
        if (strHow == QStringLiteral("cancel")) {
            pDialog->reject();
            return;
        }
        pDialog->FormatList()->setCurrentText(QStringLiteral("PNG"));
        if (strHow == QStringLiteral("missing folder"))
            pDialog->FileNameEdit()->setText(QDir::tempPath() + QStringLiteral("/no-such-folder-here/picture.png"));
        QTest::mouseClick(pDialog->OkButton(), Qt::LeftButton);
    };
}

} // namespace

class TestMosavelleDoc : public QObject {
    Q_OBJECT

private slots:
    void selectTemplateReplacesTheModel_data();
    void selectTemplateReplacesTheModel();
    void cancelledTemplatePickerChangesNothing();
    void selectTemplateWithoutATemplateKeepsTheMosavelle_data();
    void selectTemplateWithoutATemplateKeepsTheMosavelle();
    void savingANewMosavelleAsksForAName_data();
    void savingANewMosavelleAsksForAName();
    void openedMosavelleShowsItsFills();
    void viewCentresOrScrolls_data();
    void viewCentresOrScrolls();
    void colouringRendersOnlyTheArea();
    void colouringReachesTheWindow_data();
    void colouringReachesTheWindow();
    void exportWritesThePicture_data();
    void exportWritesThePicture();
    void cancelledExportWritesNothing();
    void exportNumberAndStatus_data();
    void exportNumberAndStatus();
    void printingFillsOnePage_data();
    void printingFillsOnePage();
};

void TestMosavelleDoc::selectTemplateReplacesTheModel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("nColumns");
    QTest::addColumn<int>("nRows");
    QTest::newRow("grid of six") << QSize(300, 200) << 3 << 2;
    QTest::newRow("single cell") << QSize(120, 90) << 1 << 1;
}

void TestMosavelleDoc::selectTemplateReplacesTheModel()
{
    QFETCH(QSize, size);
    QFETCH(int, nColumns);
    QFETCH(int, nRows);
    // Every cell is one area and one region, so 3 x 2 gives six of each.
    const int nAreas = nColumns * nRows;
    CScriptedPrompter prompter;
    CRecordingPanel panel;
    MosavelleFixture fixture;
    QVERIFY(!fixture.WriteCells(QStringLiteral("templates/Grid.ctp"), size, nColumns, nRows).isEmpty());
    // A mosavelle with fills of another template, saved, so that nothing is modified.
    CTintoveraDoc* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Old.clr"), QSize(500, 400), 2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) })));
    // The old mosavelle is 500 x 400 with two filled areas, so any change to its size, count or
    // fills shows.
    QVERIFY(pDocument != nullptr);
    QVERIFY(!pDocument->IsModified());
    CTemplateModel& model = *pDocument->GetModel();
    QCOMPARE(model.GetAreaCount(), 2);
    QVERIFY(model.GetArea(0)->GetFillImage() != nullptr);

    CModalAnswerer answers;
    // Pending() at 0 shows the queued answer was used, so the picker came up.
    answers.Add(PickFirstFile());
    pDocument->OnSelectTemplate();
    QCOMPARE(answers.Pending(), 0);

    // The document is marked modified, its fills are all cleared, and its size, areas, regions and
    // mask come from the template.
    QVERIFY(pDocument->IsModified());
    QCOMPARE(model.GetDocumentKind(), int(CTemplateModel::kindMosavelle));
    QCOMPARE(QSize(model.GetWidth(), model.GetHeight()), size);
    QCOMPARE(model.GetAreaCount(), nAreas);
    QCOMPARE(model.GetRegionCount(), nAreas);
    for (int i = 0; i < model.GetAreaCount(); ++i)
        QVERIFY(model.GetArea(i)->GetFillImage() == nullptr);
    QVERIFY(!model.GetMask().IsNull());
    // The title and path stay; the panel is made to show the new areas.
    QCOMPARE(pDocument->GetTitle(), QStringLiteral("Old.clr"));
    QCOMPARE(panel.m_pDocument, pDocument);
    QCOMPARE(panel.m_nAreas, nAreas);
    // The last attach must be forced: the document is the same, and the recorder ignores an
    // unforced call for it.
    QCOMPARE(panel.m_forced.last(), true);
    // The view follows: the new picture, white where the old one was red.
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    pView->UpdateBackBuffer();
    // Rebuilt, the back buffer takes the template's size.
    QCOMPARE(pView->GetBackBuffer().size(), size);
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestMosavelleDoc::cancelledTemplatePickerChangesNothing()
{
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    QVERIFY(!fixture.WriteCells(QStringLiteral("templates/Grid.ctp"), QSize(300, 200), 3, 2).isEmpty());
    CTintoveraDoc* pDocument = fixture.NewMosavelle();
    CModalAnswerer answers;
    // Cancel on the picker: one modal seen, and the new mosavelle keeps its empty model of width
    // 0, unmodified.
    answers.Add([](QWidget* pModal) { CModalAnswerer::ClickButton(pModal, QStringLiteral("&Cancel")); });
    pDocument->OnSelectTemplate();
    QCOMPARE(answers.ModalsSeen(), 1);
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(pDocument->GetModel()->GetWidth(), 0);
}

void TestMosavelleDoc::selectTemplateWithoutATemplateKeepsTheMosavelle_data()
{
    QTest::addColumn<bool>("bFocused");
    QTest::addColumn<QStringList>("messages");
    // The templates folder holds only Broken.ctp, which is not a template: OK with nothing focused
    // says nothing, and choosing the file gives the format message.
    QTest::newRow("OK with nothing focused") << false << QStringList();
    QTest::newRow("a template of the wrong format") << true << QStringList { "Wrong file format!" };
}

void TestMosavelleDoc::selectTemplateWithoutATemplateKeepsTheMosavelle()
{
    QFETCH(bool, bFocused);
    QFETCH(QStringList, messages);
    CScriptedPrompter prompter;
    CRecordingPanel panel;
    MosavelleFixture fixture;
    WriteFile(fixture.Path(QStringLiteral("templates/Broken.ctp")), QByteArray("NOT A TEMPLATE AT ALL"));
    // A coloured mosavelle, saved, so that nothing is modified.
    CTintoveraDoc* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Old.clr"), QSize(500, 400), 2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) })));
    QVERIFY(pDocument != nullptr);
    CTemplateModel& model = *pDocument->GetModel();
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    pView->UpdateBackBuffer();
    // copy() keeps the old pixels so the later compare is against the picture before the command.
    const QImage before = pView->GetBackBuffer().copy();
    // Dropping the attach calls of opening leaves only those of the command to check.
    panel.m_forced.clear();

    CModalAnswerer answers;
    answers.Add(PickFirstFile(bFocused));
    // Sent through OnCommand, the command counts as handled even though nothing changes.
    QVERIFY(pDocument->OnCommand(Cmd::kSelectTemplate));
    QCOMPARE(answers.Pending(), 0);
    QStringList shown;
    for (const auto& message : std::as_const(prompter.m_messages))
        shown.append(message.strText);
    QCOMPARE(shown, messages);

    // The mosavelle is as it was: its picture, its areas and their fills.
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(QSize(model.GetWidth(), model.GetHeight()), QSize(500, 400));
    QCOMPARE(model.GetAreaCount(), 2);
    QVERIFY(model.GetArea(0)->GetFillImage() != nullptr);
    QVERIFY(model.GetArea(1)->GetFillImage() != nullptr);
    QVERIFY(!model.GetMask().IsNull());
    // No step is added to the history.
    QVERIFY(pDocument->GetHistory().GetCount() == 0);
    // The panel was not made to list other areas.
    QVERIFY(!panel.m_forced.contains(true));
    // Still 2, so no call with another model's areas reached the panel.
    QCOMPARE(panel.m_nAreas, 2);
    pView->UpdateBackBuffer();
    QVERIFY(pView->GetBackBuffer() == before);
}

void TestMosavelleDoc::savingANewMosavelleAsksForAName_data()
{
    QTest::addColumn<bool>("bCommand");
    QTest::addColumn<bool>("bCancel");
    QTest::newRow("save, cancelled") << true << true;
    QTest::newRow("save, named") << true << false;
    QTest::newRow("closing, cancelled") << false << true;
    QTest::newRow("closing, named") << false << false;
}

void TestMosavelleDoc::savingANewMosavelleAsksForAName()
{
    QFETCH(bool, bCommand);
    QFETCH(bool, bCancel);
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    QVERIFY(!fixture.WriteCells(QStringLiteral("templates/Grid.ctp"), QSize(300, 200), 3, 2).isEmpty());
    QPointer<CTintoveraDoc> pDocument = fixture.NewMosavelle();
    CModalAnswerer answers;
    answers.Add(PickFirstFile());
    pDocument->OnSelectTemplate();
    // Area 1 of the six gets a green fill, the mark the read-back looks for.
    pDocument->GetModel()->SetAreaImage(1, SolidTexture(qRgb(0, 128, 0)));

    // The second modal is the save-as picker: Cancel, or the name Garden.
    const auto picker = bCancel ? CModalAnswerer::Answer(
                            [](QWidget* pModal) { CModalAnswerer::ClickButton(pModal, QStringLiteral("&Cancel")); })
                                : SaveAsName(QStringLiteral("Garden"));
    answers.Add(picker);
    if (bCommand) {
        QCOMPARE(pDocument->OnFileSave(), !bCancel);
    } else {
        // Closing the window, Yes to the save prompt: a cancelled picker keeps the document open.
        QCOMPARE(fixture.area.subWindowList().first()->close(), !bCancel);
        // Closing shows the save prompt once, naming the document by its title; whether the window
        // then closes rests on the picker.
        QCOMPARE(prompter.m_messages.size(), 1);
        QCOMPARE(prompter.m_messages.first().strText, QStringLiteral("Save changes to Mosavelle1?"));
        FlushDeletes();
        QCOMPARE(pDocument.isNull(), !bCancel);
        QCOMPARE(fixture.area.subWindowList().size(), bCancel ? 1 : 0);
    }
    QCOMPARE(answers.Pending(), 0);
    // The named file lands in the mosavelles folder with the .clr extension added.
    const QString strSaved = fixture.Path(QStringLiteral("mosavelles/Garden.clr"));
    QCOMPARE(QFileInfo::exists(strSaved), !bCancel);
    // Saved, the mosavelle goes by its file's name and is listed among the recent files.
    QCOMPARE(fixture.recent.Entries(),
             bCancel ? QStringList() : QStringList { QFileInfo(strSaved).canonicalFilePath() });
    // After a save by closing, the document is deleted, hence the QPointer check.
    if (!pDocument.isNull()) {
        QCOMPARE(pDocument->IsModified(), bCancel);
        QCOMPARE(pDocument->GetPathName().isEmpty(), bCancel);
        QCOMPARE(pDocument->GetTitle(), bCancel ? QStringLiteral("Mosavelle1") : QStringLiteral("Garden.clr"));
        // Still unsaved after a cancel: its window says so.
        QCOMPARE(fixture.area.subWindowList().first()->windowTitle(),
                 pDocument->GetTitle() + (bCancel ? QStringLiteral("*") : QString()));
        // Neither path loses the six areas.
        QCOMPARE(pDocument->GetModel()->GetAreaCount(), 6);
    }
    if (bCancel)
        return;
    // What was saved reads back as the mosavelle it was.
    CTemplateModel readBack;
    QVERIFY(readBack.LoadFile(strSaved));
    QCOMPARE(readBack.GetAreaCount(), 6);
    // Area 0 has no fill; area 1 keeps green 128, read at pixel (3, 3) of its fill.
    QVERIFY(readBack.GetArea(0)->GetFillImage() == nullptr);
    QVERIFY(readBack.GetArea(1)->GetFillImage() != nullptr);
    QCOMPARE(QColor(readBack.GetArea(1)->GetFillImage()->pixel(3, 3)).green(), 128);
}

void TestMosavelleDoc::openedMosavelleShowsItsFills()
{
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    const QString strPath =
        fixture.WriteCells(QStringLiteral("Tiles.clr"), QSize(300, 200), 2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) });
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(strPath));
    QVERIFY(pDocument != nullptr);
    QVERIFY(!pDocument->IsModified());
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    QCOMPARE(pDocument->GetModel()->GetView(), static_cast<IViewPort*>(pView));
    // QTRY waits for the first paint; (60, 100) lies in the left cell of the 300 x 200 two-column
    // picture and (200, 100) in the right.
    QTRY_COMPARE(Shown(pView, QPoint(60, 100)), qRgb(255, 0, 0));
    QCOMPARE(Shown(pView, QPoint(200, 100)), qRgb(0, 0, 255));
    // The mask's line between the two cells.
    int nDarkest = 255;
    // The cells meet at x = 150, so the scan from 140 to 160 crosses the mask's line, which must
    // reach gray 0.
    for (int x = 140; x <= 160; ++x)
        nDarkest = std::min(nDarkest, qGray(Shown(pView, QPoint(x, 100))));
    QCOMPARE(nDarkest, 0);
}

void TestMosavelleDoc::viewCentresOrScrolls_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("window");
    QTest::newRow("smaller: centred") << QSize(200, 100) << QSize(400, 300);
    QTest::newRow("wider: scrolls across, centred down") << QSize(900, 100) << QSize(400, 300);
    QTest::newRow("larger: scrolls both ways") << QSize(900, 700) << QSize(400, 300);
}

void TestMosavelleDoc::viewCentresOrScrolls()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, window);
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    fixture.area.resize(1200, 1000);
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), picture, 1, 1, { qRgb(255, 0, 0) })));
    QVERIFY(pDocument != nullptr);
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    QMdiSubWindow* pFrame = fixture.area.subWindowList().constFirst();
    // Frame size minus the current viewport plus the wanted size asks for a viewport of that size.
    pFrame->resize(pFrame->size() - pView->viewport()->size() + window);
    // Scroll bars take room from the viewport; the frame grows by what they take.
    QTRY_VERIFY(pView->viewport()->size() == window || pView->horizontalScrollBar()->isVisible()
                || pView->verticalScrollBar()->isVisible());
    // The viewport as it came out, possibly narrowed by scroll bars, is what the expected offsets
    // use.
    const QSize client = pView->viewport()->size();
    QCOMPARE(pView->GetZoomX(), 1.0f);
    // Zoom stays 1; each axis is centred when the picture is smaller and at 0 otherwise: 200 x 100
    // in 400 x 300 gives offsets (100, 100), while 900 x 100 gives x at 0 with only y centred.
    QCOMPARE(pView->GetOffsetX(), picture.width() < client.width() ? (client.width() - picture.width()) / 2.0f : 0.0f);
    QCOMPARE(pView->GetOffsetY(),
             picture.height() < client.height() ? (client.height() - picture.height()) / 2.0f : 0.0f);
    // The range is what the picture exceeds the viewport by, 0 when it fits: 900 wide in 400 gives
    // 500.
    QCOMPARE(pView->horizontalScrollBar()->maximum(), std::max(0, picture.width() - client.width()));
    QCOMPARE(pView->verticalScrollBar()->maximum(), std::max(0, picture.height() - client.height()));
    // White around the picture, the picture's own pixels inside.
    const QImage screen = pView->viewport()->grab().toImage();
    // Model (0, 0) on the screen; the pixel left of or above it is checked for white only when one
    // lies inside the viewport.
    const QPoint corner = pView->ModelToClient(QPointF(0, 0)).toPoint();
    if (corner.x() > 0)
        QCOMPARE(screen.pixel(corner.x() - 1, client.height() / 2), qRgb(255, 255, 255));
    if (corner.y() > 0)
        QCOMPARE(screen.pixel(client.width() / 2, corner.y() - 1), qRgb(255, 255, 255));
    // The viewport's centre maps into the picture, which is red all over.
    const QPointF centre = pView->ClientToModel(QPointF(client.width() / 2, client.height() / 2));
    QCOMPARE(Shown(pView, centre.toPoint()), qRgb(255, 0, 0));
}

void TestMosavelleDoc::colouringRendersOnlyTheArea()
{
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), QSize(400, 300), 4, 3, QList<QRgb>(12, qRgb(255, 0, 0)))));
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    // Both back buffers exist before the colouring, so what follows tests updating a buffer
    // already built.
    pView->UpdateBackBuffer();
    // A second window of the document must follow too.
    auto* pOther = dynamic_cast<CTintoveraView*>(fixture.manager.CreateNewWindow(pDocument)->widget());
    QVERIFY(pOther != nullptr);
    pOther->UpdateBackBuffer();

    CTemplateModel& model = *pDocument->GetModel();
    const QImage texture = ShadedTexture();
    model.SetAreaImage(5, texture);
    // Only pView is told of the change, yet pOther must show it as well.
    pView->InvalidateAreaFill(5);
    for (CTintoveraView* pShown : { pView, pOther }) {
        pShown->UpdateBackBuffer();
        // Exactly what a whole render of the model gives.
        QImage whole(model.GetWidth(), model.GetHeight(), QImage::Format_RGB16);
        {
            // A full render of the model in RGB16 is the reference, so any pixel the partial
            // update missed shows as a difference.
            QPainter painter(&whole);
            model.Render(painter, false);
        }
        QCOMPARE(pShown->GetBackBuffer(), whole);
    }
    // The texture starts at the corner of the region's box.
    const QRect box = model.GetRegion(5)->GetRegion().GetRgnBox();
    // The expected texel goes through a 1 x 1 RGB16 image to get the reference's colour depth;
    // texture pixel (2, 1) at offset (2, 1) from the box corner means no shift.
    QImage texel(1, 1, QImage::Format_RGB16);
    texel.fill(QColor(texture.pixel(2, 1)));
    QCOMPARE(pView->GetBackBuffer().pixel(box.topLeft() + QPoint(2, 1)), texel.pixel(0, 0));
}

void TestMosavelleDoc::colouringReachesTheWindow_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("centred on whole pixels") << QSize(400, 300) << QSize(600, 400) << QPoint();
    // A 601 x 401 viewport centres the 400 x 300 picture at (100.5, 50.5), so model pixels fall on
    // half pixels of the screen.
    QTest::newRow("centred on half pixels") << QSize(400, 300) << QSize(601, 401) << QPoint();
    // 900 x 700 in 400 x 300 scrolled to (200, 190), within the ranges of 500 and 400.
    QTest::newRow("scrolled") << QSize(900, 700) << QSize(400, 300) << QPoint(200, 190);
}

void TestMosavelleDoc::colouringReachesTheWindow()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, window);
    QFETCH(QPoint, scroll);
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    fixture.area.resize(1200, 1000);
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), picture, 4, 3, QList<QRgb>(12, qRgb(255, 0, 0)))));
    QVERIFY(pDocument != nullptr);
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    QMdiSubWindow* pFrame = fixture.area.subWindowList().constFirst();
    pFrame->resize(pFrame->size() - pView->viewport()->size() + window);
    QTRY_COMPARE(pView->viewport()->size(), window);
    pView->horizontalScrollBar()->setValue(scroll.x());
    pView->verticalScrollBar()->setValue(scroll.y());
    QCoreApplication::processEvents();
    QCOMPARE(pView->GetScrollPosition(), scroll);

    // Area 5 gets the diagonal cell 0 too: most of the box of the two is
    // left out, and the window repaints just the two cells where it shows
    // whole pixels.
    CTemplateModel& model = *pDocument->GetModel();
    // Region 0 alone is selected and added to area 5, then deselected again before the buffer is
    // built.
    model.DeselectAllRegions();
    model.GetRegion(0)->SetSelected(true);
    QVERIFY(model.AddSelectionToArea(5));
    model.DeselectAllRegions();
    pView->UpdateBackBuffer();
    QCoreApplication::processEvents();
    const QImage texture = ShadedTexture();
    model.SetAreaImage(5, texture);
    // After the texture the view gets just this invalidation and one round of events, so the
    // window holds only what that repaint changed.
    pView->InvalidateAreaFill(5);
    QCoreApplication::processEvents();

    // What the window holds after it repainted what changed, not a fresh paint.
    const QPoint corner = pView->viewport()->mapTo(pView->window(), QPoint(0, 0));
    // Grabbing from the screen gives the pixels as they stand, while viewport()->grab() paints
    // anew; both are converted to RGB32 so pixel() values compare.
    const QImage shown =
        pView->screen()
            ->grabWindow(pView->window()->winId(), corner.x(), corner.y(), window.width(), window.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), window);
    // The textured region lies well inside the window.
    const QRect box = pDocument->GetModel()->GetRegion(5)->GetRegion().GetRgnBox();
    const QRect seen = box
                       & QRect(pView->ClientToModel(QPointF(0, 0)).toPoint(),
                               pView->ClientToModel(QPointF(window.width(), window.height())).toPoint());
    // More than 50 pixels each way of region 5's box are in view, so the comparison covers
    // textured pixels.
    QVERIFY(seen.width() > 50 && seen.height() > 50);
    // A fresh paint of the whole window shows the same.
    const QImage fresh = pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int nWrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            nWrong += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
    // Counts every pixel the partial repaint left different from a fresh paint.
    QCOMPARE(nWrong, 0);
    QImage texel(1, 1, QImage::Format_RGB16);
    texel.fill(QColor(texture.pixel(2, 1)));
    // The centre of texel (2, 1), floored to the screen pixel covering it, also on half-pixel
    // offsets.
    const QPointF texelCentre = pView->ModelToClient(QPointF(box.topLeft()) + QPointF(2.5, 1.5));
    QCOMPARE(fresh.pixel(static_cast<int>(std::floor(texelCentre.x())), static_cast<int>(std::floor(texelCentre.y()))),
             texel.pixel(0, 0));
}

void TestMosavelleDoc::exportWritesThePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // below the temporary folder; empty: nothing
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<QString>("message");
    // nWidth 0 keeps the picture's size; a bare name goes into the export folder with .png added;
    // a missing folder writes nothing and gives one message.
    QTest::newRow("name without a folder") << "picture"
                                           << "export/picture.png" << 0 << "";
    QTest::newRow("folder given, enlarged") << "<dir>/elsewhere/big"
                                            << "elsewhere/big.png" << 800 << "";
    QTest::newRow("folder missing") << "<dir>/missing/lost"
                                    << "" << 0 << "could not be exported";
}

void TestMosavelleDoc::exportWritesThePicture()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(int, nWidth);
    QFETCH(QString, message);
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    QDir(fixture.dir.path()).mkdir(QStringLiteral("elsewhere"));
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), QSize(400, 200), 2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) })));
    QVERIFY(pDocument != nullptr);
    CModalAnswerer answers;
    answers.Add(
        ExportAs(QString(name).replace(QStringLiteral("<dir>"), fixture.dir.path()), QStringLiteral("PNG"), nWidth));
    pDocument->OnExport();
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(prompter.m_messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QVERIFY2(prompter.m_messages.first().strText.contains(message),
                 qPrintable(prompter.m_messages.first().strText));
        QVERIFY(QDir(fixture.Path(QStringLiteral("export"))).isEmpty());
        return;
    }
    const QImage picture(fixture.Path(written));
    QVERIFY(!picture.isNull());
    // Width 800 for the 400-wide picture gives scale 2, so the file is 800 x 400 and the checks at
    // (100, 100) and (300, 100) move to (200, 200) and (600, 200).
    const double dScale = nWidth > 0 ? nWidth / 400.0 : 1.0;
    QCOMPARE(picture.size(), QSize(400, 200) * dScale);
    // Fills as the export shows them: red left, blue right, no mask.
    QCOMPARE(QColor(picture.pixel(QPointF(100 * dScale, 100 * dScale).toPoint())).red(), 255);
    QCOMPARE(QColor(picture.pixel(QPointF(300 * dScale, 100 * dScale).toPoint())).blue(), 255);
    // Exporting leaves the document unmodified.
    QVERIFY(!pDocument->IsModified());
}

void TestMosavelleDoc::cancelledExportWritesNothing()
{
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), QSize(400, 200), 2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) })));
    QVERIFY(pDocument != nullptr);
    CModalAnswerer answers;
    // Large enough to be still under way when the progress window is first seen.
    answers.Add(ExportAs(QStringLiteral("picture"), QStringLiteral("PNG"), 8000));
    int nCancels = 0;
    QTimer presser;
    // The timer can fire only because events are processed while OnExport runs; it clicks Cancel
    // on the first visible progress window whose Cancel is enabled, and nCancels keeps it to one
    // click.
    QObject::connect(&presser, &QTimer::timeout, [&nCancels] {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            auto* pProgress = qobject_cast<CProgressDialog*>(pWidget);
            if (pProgress != nullptr && pProgress->isVisible() && pProgress->CancelButton()->isEnabled()
                && nCancels == 0) {
                ++nCancels;
                QTest::mouseClick(pProgress->CancelButton(), Qt::LeftButton);
            }
        }
    });
    presser.start(5);
    pDocument->OnExport();
    presser.stop();
    QCOMPARE(nCancels, 1);
    QCOMPARE(answers.Pending(), 0);
    // Nothing is said of a cancel, and nothing is written.
    QVERIFY(prompter.m_messages.isEmpty());
    // Hidden files count too, so no partial file may be left behind.
    QVERIFY(QDir(fixture.Path(QStringLiteral("export"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The window goes on: the next export writes its picture.
    answers.Add(ExportAs(QStringLiteral("picture"), QStringLiteral("PNG")));
    pDocument->OnExport();
    QCOMPARE(answers.Pending(), 0);
    // Without a width the picture keeps 400 x 200.
    QCOMPARE(QImage(fixture.Path(QStringLiteral("export/picture.png"))).size(), QSize(400, 200));
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestMosavelleDoc::exportNumberAndStatus_data()
{
    QTest::addColumn<QString>("how"); // "cancel", "missing folder" or "export"
    QTest::addColumn<int>("step");    // of the next proposal's number
    QTest::addColumn<QString>("status");
    // The proposal advances by one only after an export that wrote a file; after a cancel or a
    // failed write the same number is proposed again.
    QTest::newRow("cancel") << "cancel" << 0 << "";
    QTest::newRow("failed write") << "missing folder" << 0 << "";
    QTest::newRow("exported") << "export" << 1 << "Exported to <file>";
}

void TestMosavelleDoc::exportNumberAndStatus()
{
    QFETCH(QString, how);
    QFETCH(int, step);
    QFETCH(QString, status);
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    // Status tips are caught where they reach the area.
    CStatusRecorder recorder(&fixture.area);
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), QSize(40, 20), 2, 1, { qRgb(255, 0, 0), qRgb(0, 0, 255) })));
    QVERIFY(pDocument != nullptr);
    CModalAnswerer answers;
    QList<int> numbers;
    answers.Add(ExportProposed(how, numbers));
    // The second export is always cancelled and only supplies the next proposed number.
    answers.Add(ExportProposed(QStringLiteral("cancel"), numbers));
    pDocument->OnExport();
    pDocument->OnExport();
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(numbers.size(), 2);
    QVERIFY(numbers.first() > 0);
    QCOMPARE(numbers.last(), numbers.first() + step);
    // Only the failed write shows a message.
    QCOMPARE(prompter.m_messages.size(), how == QStringLiteral("missing folder") ? 1 : 0);
    const QString strFile =
        QDir::toNativeSeparators(fixture.Path(QStringLiteral("export/export%1.png").arg(numbers.first())));
    QCOMPARE(QFileInfo::exists(strFile), !status.isEmpty());
    // A single status tip, and only when a file was written.
    QCOMPARE(recorder.m_tips, status.isEmpty()
                                  ? QStringList()
                                  : QStringList { QString(status).replace(QStringLiteral("<file>"), strFile) });
}

void TestMosavelleDoc::printingFillsOnePage_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("wide") << QSize(400, 100);
    QTest::newRow("tall") << QSize(100, 400);
}

void TestMosavelleDoc::printingFillsOnePage()
{
    QFETCH(QSize, picture);
    CScriptedPrompter prompter;
    MosavelleFixture fixture;
    auto* pDocument = qobject_cast<CTintoveraDoc*>(fixture.manager.OpenDocumentFile(
        fixture.WriteCells(QStringLiteral("Tiles.clr"), picture, 1, 1, { qRgb(255, 0, 0) })));
    CTintoveraView* pView = MosavelleFixture::ViewOf(pDocument);
    const QString strPdf = fixture.Path(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strPdf);
    QVERIFY(pView->PrintTo(printer));
    QFile file(strPdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // Counting "/Type /Page" followed by a line break or a space leaves out "/Type /Pages", so
    // exactly one page object is required.
    QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);

    // The page draws the picture once: scale s, placed at (x, y) in the
    // printer's pixels of the printable rectangle.
    const QString strContent = QString::fromLatin1(PageContents(pdf));
    // The first cm scales both axes by the same s, through the \1 backreference, which keeps the
    // aspect, and moves to (x, y); the second cm maps the w x h image flipped vertically before Do
    // draws it.
    static const QRegularExpression placement(
        QStringLiteral("([\\d.]+) 0 0 \\1 ([\\d.]+) ([\\d.]+) cm\\s+(\\d+) 0 0 -(\\d+) 0 \\d+ cm\\s*/Im\\d+\\s+Do"));
    const QRegularExpressionMatch match = placement.match(strContent);
    QVERIFY2(match.hasMatch(), qPrintable(strContent));
    // The image is embedded at the picture's own size, not resampled.
    QCOMPARE(QSize(match.captured(4).toInt(), match.captured(5).toInt()), picture);
    const double dScale = match.captured(1).toDouble();
    const QSizeF drawn(picture.width() * dScale, picture.height() * dScale);
    // The paint rectangle in printer pixels, against which the drawn size is checked.
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // As large as it fits, aspect kept, centred.
    QVERIFY2(qAbs(drawn.width() - page.width()) < 2 || qAbs(drawn.height() - page.height()) < 2,
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(page.width())
                            .arg(page.height())));
    // Neither side may overshoot by 2 pixels or more and at least one must match within 2; the
    // other side is centred, so a 400 x 100 picture at scale s leaves (page height − 100 s) / 2
    // above it.
    QVERIFY(drawn.width() < page.width() + 2 && drawn.height() < page.height() + 2);
    QVERIFY(qAbs(match.captured(2).toDouble() - (page.width() - drawn.width()) / 2) < 2);
    QVERIFY(qAbs(match.captured(3).toDouble() - (page.height() - drawn.height()) / 2) < 2);
}

QTEST_MAIN(TestMosavelleDoc)
#include "tst_mosavelledoc.moc"
