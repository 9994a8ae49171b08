/*
 * Drives the whole application through its main frame. Each test starts a CTintoveraApp and
 * reaches it through actions, key clicks, drag events, the recent list or the instance channel. It
 * then checks the documents, menus, areas panel and views that result. Scripted answers are queued
 * in a CModalAnswerer before the action that opens a dialog, and Pending() reaching zero shows
 * every queued answer was used. Test files come from WriteTiles, and tests that expect no message
 * assert that m_pPrompter collected none.
 */
#include "app/InstanceChannel.h"
#include "app/MainFrame.h"
#include "app/TintoveraApp.h"
#include "catalog/TextureBrowser.h"
#include "docview/AreaListBox.h"
#include "docview/AreasPanel.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/TintoveraDoc.h"
#include "docview/TintoveraView.h"
#include "docview/TintoveraViewBase.h"
#include "settings/FolderSettings.h"

#include "CellTemplate.h"
#include "FrameTestSupport.h"
#include "ModalAnswerer.h"
#include "PickerAnswers.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A menu of the menu bar as texts, as it shows when opened.
QStringList MenuTexts(const QMainWindow& frame, const QString& strTitle)
{
    // Emitting aboutToShow before reading lets a menu that fills itself on show be read as the
    // user would see it; a title that matches no menu gives an empty list.
    QMenu* pMenu = Menu(frame, strTitle);
    if (pMenu == nullptr)
        return {};
    emit pMenu->aboutToShow();
    return MenuTexts(pMenu);
}

// Gives the keyboard focus to the document's first view, as a click on it would.
void Focus(CDocument* pDocument)
{
    // The subwindow is activated before the view takes focus, as a mouse click would do; the
    // view's parent must be a QMdiSubWindow, otherwise pFrame is null.
    QWidget* pView = pDocument->GetFirstView();
    auto* pFrame = qobject_cast<QMdiSubWindow*>(pView->parentWidget());
    pFrame->mdiArea()->setActiveSubWindow(pFrame);
    pView->setFocus(Qt::MouseFocusReason);
}

// Clicks the centre of the item's visual rectangle inside the viewport, so the selection goes
// through the list's own mouse handling; nIndex must name an existing item.
void ClickArea(CAreasPanel* pPanel, int nIndex)
{
    CAreaListBox* pList = pPanel->GetAreaList();
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pList->visualItemRect(pList->item(nIndex)).center());
}

// The first texture sits in the viewport's top left cell, so half the cell size hits its centre;
// for example, a 64 by 48 cell is clicked at (32, 24).
void ClickFirstTexture(CAreasPanel* pPanel)
{
    CTextureBrowser* pBrowser = pPanel->GetTextureBrowser();
    const QSize cell = pBrowser->GetCellSize();
    QTest::mouseClick(pBrowser->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(cell.width() / 2, cell.height() / 2));
}

} // namespace

// The mosavelle's road through the application: new and opened mosavelles,
// their menus, and the desktop's print action. Settings and the working
// folders live in a temporary folder of each test.
class TestMosavelleWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newMosavellesAreNumberedAndShowMenu129();
    void mosavelleFilesOpenOnEveryPath_data();
    void mosavelleFilesOpenOnEveryPath();
    void openWithNothingFocusedOpensNothing();
    void panelFollowsTheFocusedMosavelle();
    void colouringEndToEnd();
    void mosavelleOffersTheGroupsOfItsTemplate_data();
    void mosavelleOffersTheGroupsOfItsTemplate();
    void ctrlPShowsThePrintDialog();
    void printAction_data();
    void printAction();
    void zoomKeysReachTheActiveView_data();
    void zoomKeysReachTheActiveView();
    void viewMenuAcceleratorsAreUnique_data();
    void viewMenuAcceleratorsAreUnique();

private:
    QString WriteTiles(const QString& strPath, int nColumns = 2) const;

    // A fresh temporary folder for each test, holding the files it writes and, through
    // StartFreshIn, its settings and working folders.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // The current folder before the test, put back by cleanup.
    QString m_strOldCurrent;
    // The prompter live during the test; tests read its m_messages to show no message was raised.
    std::unique_ptr<CScriptedPrompter> m_pPrompter;
};

void TestMosavelleWindows::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // The current folder is saved before StartFreshIn so cleanup can return to it.
    m_strOldCurrent = QDir::currentPath();
    QVERIFY(StartFreshIn(*m_pDir));
    m_pPrompter = std::make_unique<CScriptedPrompter>();
}

void TestMosavelleWindows::cleanup()
{
    m_pPrompter.reset();
    QDir::setCurrent(m_strOldCurrent);
}

// Builds an nColumns by 1 template of 300 by 200 with area 0 filled solid red and writes it to
// strPath. It returns the canonical path so tests can compare it with a document's path name. The
// result is empty when the write fails, because canonicalFilePath gives an empty string for a file
// that does not exist.
QString TestMosavelleWindows::WriteTiles(const QString& strPath, int nColumns) const
{
    CScriptedPrompter prompter;
    CTemplateModel model;
    BuildCellTemplate(model, QSize(300, 200), nColumns, 1);
    model.SetAreaImage(0, SolidTexture(qRgb(255, 0, 0)));
    return WriteModelFile(model, strPath) ? QFileInfo(strPath).canonicalFilePath() : QString();
}

void TestMosavelleWindows::newMosavellesAreNumberedAndShowMenu129()
{
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    // The mosavelle counter is global and earlier tests may have advanced it, so the first
    // expected number is read here rather than assumed.
    const int nFirst = g_nextMosavelleNumber;
    QAction* pNew = frame.GetAction(Cmd::kNewMosavelle);
    QVERIFY(pNew->isEnabled());
    pNew->trigger();
    pNew->trigger();
    const QList<CDocument*>& documents = app.GetDocManager()->GetDocuments();
    QCOMPARE(documents.size(), 2);
    QCOMPARE(documents.at(0)->GetTitle(), QStringLiteral("Mosavelle%1").arg(nFirst));
    QCOMPARE(documents.at(1)->GetTitle(), QStringLiteral("Mosavelle%1").arg(nFirst + 1));
    for (CDocument* pDocument : documents) {
        QVERIFY(qobject_cast<CTintoveraDoc*>(pDocument) != nullptr);
        QVERIFY(!pDocument->IsModified());
        QVERIFY(pDocument->GetPathName().isEmpty());
        // A new mosavelle has no template yet, so its model width is 0.
        QCOMPARE(pDocument->GetModel()->GetWidth(), 0);
        QCOMPARE(pDocument->GetModel()->GetDocumentKind(), int(CTemplateModel::kindMosavelle));
    }
    QCOMPARE(frame.GetMenuId(), int(CMainFrame::kMenuMosavelle));
    QCOMPARE(MenuTitles(frame), (QStringList { "&File", "&Edit", "&View", "&Template", "&Window", "&Help" }));
    const QStringList file = MenuTexts(frame, "&File");
    // Only the first nine and last five File entries are fixed; the entries between them are not
    // checked.
    QCOMPARE(file.mid(0, 9),
             (QStringList { "&New mosavelle\tCtrl+N", "&Open...\tCtrl+O", "&Import drawing...", "&Close",
                            "&Save\tCtrl+S", "Save &As...", "-", "&Export...", "&Print...\tCtrl+P" }));
    QCOMPARE(file.mid(file.size() - 5), (QStringList { "-", "Connec&tion setup...", "&Download...", "-", "E&xit" }));
    // The send-to-server entry must not appear on the mosavelle menu.
    QVERIFY(!file.contains("Send to ser&ver..."));
    QCOMPARE(MenuTexts(frame, "&View"),
             (QStringList { "&Toolbar", "&Status Bar", "&Areas", "-", "Zoom &In\tCtrl++", "Zoom &Out\tCtrl+-",
                            "&Fit in Window\tCtrl+0", "Zoom &1:1\tCtrl+1" }));
    QCOMPARE(MenuTexts(frame, "&Template"), QStringList { "&Select template..." });
    for (const int nId : { Cmd::kSelectTemplate, Cmd::kSave, Cmd::kSaveAs, Cmd::kClose, Cmd::kPrint })
        QVERIFY2(frame.GetAction(nId)->isEnabled(), qPrintable(QString::number(nId)));
    // Closed and opened again, the next one is numbered on.
    app.GetDocManager()->CloseAllDocuments();
    // The counter is not reset by closing every document: after two, the next title is nFirst + 2.
    pNew->trigger();
    QCOMPARE(app.GetDocManager()->GetActiveDocument()->GetTitle(), QStringLiteral("Mosavelle%1").arg(nFirst + 2));
    app.ExitInstance();
}

void TestMosavelleWindows::mosavelleFilesOpenOnEveryPath_data()
{
    // Each row is one route by which a file on disk reaches the application.
    QTest::addColumn<QString>("how");
    QTest::newRow("open command") << "open";
    QTest::newRow("command line") << "command line";
    QTest::newRow("recent entry") << "recent";
    QTest::newRow("drop") << "drop";
    QTest::newRow("second start") << "second start";
}

void TestMosavelleWindows::mosavelleFilesOpenOnEveryPath()
{
    QFETCH(QString, how);
    // The file is written in a "mosavelles" subfolder of the test folder.
    QDir().mkpath(m_pDir->filePath("mosavelles"));
    const QString strPath = WriteTiles(m_pDir->filePath("mosavelles/Tiles.clr"));
    QVERIFY(!strPath.isEmpty());
    // The channel name carries the process id, so concurrent test runs do not share a channel.
    const QString strChannel = QStringLiteral("tintovera-mosavelle-test-%1").arg(QCoreApplication::applicationPid());
    CTintoveraApp app;
    // Only the "command line" row passes the path at start, and only "second start" opens the
    // instance channel.
    QVERIFY(app.InitInstance(how == "command line" ? QStringList { strPath } : QStringList(),
                             how == "second start" ? strChannel : QString()));
    CMainFrame& frame = *app.GetMainFrame();
    CModalAnswerer answers;
    if (how == "open") {
        answers.Add(PickFirstFile());
        frame.GetAction(Cmd::kOpen)->trigger();
        QCOMPARE(answers.Pending(), 0);
    } else if (how == "recent") {
        // The path is added to the recent list and the menu rebuilt. Reading the File texts emits
        // aboutToShow, and then the first menu's action whose text ends with the native form of
        // the path is triggered.
        app.GetRecentFileList().Add(strPath);
        frame.UpdateRecentFileMenu();
        const QStringList file = MenuTexts(frame, "&File");
        for (QAction* pAction : frame.menuBar()->actions().constFirst()->menu()->actions())
            if (pAction->text().endsWith(QDir::toNativeSeparators(strPath)))
                pAction->trigger();
    } else if (how == "drop") {
        // The drag enter is sent before the drop, as in a real drag, so the frame can accept the
        // data before it receives it.
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(strPath) });
        const QPoint point = frame.rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drop);
    } else if (how == "second start") {
        // SendPath plays the part of a second start; the path arrives through the event loop,
        // hence the wait until one document exists.
        QVERIFY(CInstanceChannel::SendPath(strChannel, strPath));
        QTRY_COMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    }
    // Every route must end in the same state: one unmodified document at the canonical path, two
    // areas with area 0 filled, the mosavelle menu, and the path at the top of the recent list.
    QCOMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    auto* pDocument = qobject_cast<CTintoveraDoc*>(app.GetDocManager()->GetActiveDocument());
    QVERIFY(pDocument != nullptr);
    QCOMPARE(pDocument->GetPathName(), strPath);
    QCOMPARE(pDocument->GetTitle(), QStringLiteral("Tiles.clr"));
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(pDocument->GetModel()->GetAreaCount(), 2);
    QVERIFY(pDocument->GetModel()->GetArea(0)->GetFillImage() != nullptr);
    QCOMPARE(frame.GetMenuId(), int(CMainFrame::kMenuMosavelle));
    QCOMPARE(app.GetRecentFileList().Entries().value(0), strPath);
    QVERIFY(m_pPrompter->m_messages.isEmpty());
    app.ExitInstance();
}

void TestMosavelleWindows::openWithNothingFocusedOpensNothing()
{
    QDir().mkpath(m_pDir->filePath("mosavelles"));
    QVERIFY(!WriteTiles(m_pDir->filePath("mosavelles/Tiles.clr")).isEmpty());
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CModalAnswerer answers;
    // The open dialog is still shown and answered, yet no document may open and no message may be
    // raised.
    answers.Add(PickFirstFile(false));
    app.GetMainFrame()->GetAction(Cmd::kOpen)->trigger();
    QCOMPARE(answers.Pending(), 0);
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    QVERIFY(m_pPrompter->m_messages.isEmpty());
    app.ExitInstance();
}

void TestMosavelleWindows::panelFollowsTheFocusedMosavelle()
{
    // Two and three columns give different area counts, so the panel's list count shows which
    // document it holds.
    const QString strTwo = WriteTiles(m_pDir->filePath("Two.clr"), 2);
    const QString strThree = WriteTiles(m_pDir->filePath("Three.clr"), 3);
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    // The frame must be the active window for the focus changes below to take effect.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    CDocument* pTwo = app.OpenDocumentFile(strTwo);
    CDocument* pThree = app.OpenDocumentFile(strThree);
    QVERIFY(pTwo != nullptr && pThree != nullptr);
    CAreasPanel* pPanel = frame.GetAreasPanel();
    QVERIFY(pPanel != nullptr);
    // Two, three, two checks that the panel follows focus both ways.
    for (CDocument* pDocument : { pTwo, pThree, pTwo }) {
        Focus(pDocument);
        QCOMPARE(frame.GetAreasPanelDocument(), pDocument);
        QCOMPARE(pPanel->GetAreaList()->count(), pDocument->GetModel()->GetAreaCount());
    }
    // Closing a window of another document leaves the panel on its own.
    QVERIFY(pThree->GetFirstView()->parentWidget()->close());
    // FlushDeletes runs the deferred deletions, so the closed document is gone before the panel is
    // checked.
    FlushDeletes();
    QCOMPARE(frame.GetAreasPanelDocument(), pTwo);
    // Closing the last window of the shown document empties it.
    QVERIFY(pTwo->GetFirstView()->parentWidget()->close());
    FlushDeletes();
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());
    QCOMPARE(frame.GetAreasPanelDocument(), nullptr);
    QCOMPARE(pPanel->GetAreaList()->count(), 0);
    app.ExitInstance();
}

void TestMosavelleWindows::colouringEndToEnd()
{
    // A catalogue: a template of four cells that allows the "stone" group,
    // and a blue texture in it.
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    {
        CScriptedPrompter prompter;
        CTemplateModel model;
        // The template is 420 by 220 with four cells in one row; a 32 pixel blue texture goes in
        // the "stone" group folder.
        BuildCellTemplate(model, QSize(420, 220), 4, 1, { QStringLiteral("stone") });
        QVERIFY(WriteModelFile(model, QDir(g_folders.templatesFolder).filePath("Grid.ctp")));
    }
    QVERIFY(QDir(g_folders.texturesFolder).mkdir("stone"));
    QVERIFY(SolidTexture(qRgb(0, 0, 255), 32).save(QDir(g_folders.texturesFolder).filePath("stone/blue.png")));

    frame.GetAction(Cmd::kNewMosavelle)->trigger();
    auto* pDocument = qobject_cast<CTintoveraDoc*>(app.GetDocManager()->GetActiveDocument());
    QVERIFY(pDocument != nullptr);
    CModalAnswerer answers;
    answers.Add(PickFirstFile());
    // The template picker takes the first file, which is Grid.ctp, the only template written.
    frame.GetAction(Cmd::kSelectTemplate)->trigger();
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(pDocument->GetModel()->GetAreaCount(), 4);
    CAreasPanel* pPanel = frame.GetAreasPanel();
    QCOMPARE(pPanel->GetAreaList()->count(), 4);
    QCOMPARE(pPanel->GetGroupList()->currentText(), QStringLiteral("stone"));
    // The texture browser fills in later, so its count is awaited.
    QTRY_COMPARE(pPanel->GetTextureBrowser()->GetCount(), 1);

    // The third cell gets the texture.
    ClickArea(pPanel, 2);
    QCOMPARE(frame.GetSelectedAreaIndex(), 2);
    ClickFirstTexture(pPanel);
    // The region's bounding box gives the pixel to test in the redrawn back buffer. With 420
    // pixels shared by four cells, a cell is roughly 105 wide, so 100 pixels left of centre falls
    // in an unfilled cell, which must stay white.
    const QRect cell = pDocument->GetModel()->GetRegion(2)->GetRegion().GetRgnBox();
    auto* pView = dynamic_cast<CTintoveraView*>(pDocument->GetFirstView());
    pView->UpdateBackBuffer();
    QCOMPARE(QColor(pView->GetBackBuffer().pixel(cell.center())), QColor(0, 0, 255));
    QCOMPARE(QColor(pView->GetBackBuffer().pixel(cell.center() - QPoint(100, 0))), QColor(255, 255, 255));

    // Saving an unnamed document asks for a name; "Blue cell" becomes "Blue cell.clr".
    answers.Add(SaveAsName(QStringLiteral("Blue cell")));
    frame.GetAction(Cmd::kSave)->trigger();
    QCOMPARE(answers.Pending(), 0);
    QVERIFY(!pDocument->IsModified());
    const QString strSaved = pDocument->GetPathName();
    QCOMPARE(QFileInfo(strSaved).fileName(), QStringLiteral("Blue cell.clr"));
    frame.GetAction(Cmd::kClose)->trigger();
    FlushDeletes();
    QVERIFY(app.GetDocManager()->GetDocuments().isEmpty());

    // Only area 2 may carry a fill after the saved file is reopened.
    auto* pReopened = qobject_cast<CTintoveraDoc*>(app.OpenDocumentFile(strSaved));
    QVERIFY(pReopened != nullptr);
    const CTemplateModel& reopened = *pReopened->GetModel();
    QCOMPARE(reopened.GetAreaCount(), 4);
    QVERIFY(reopened.GetArea(2)->GetFillImage() != nullptr);
    for (const int nArea : { 0, 1, 3 })
        QVERIFY(reopened.GetArea(nArea)->GetFillImage() == nullptr);

    // Exported as a PNG into the export folder: the texture in that cell only.
    answers.Add(ExportAs(QStringLiteral("Blue cell"), QStringLiteral("PNG")));
    frame.GetAction(Cmd::kExport)->trigger();
    QCOMPARE(answers.Pending(), 0);
    const QImage exported(QDir(g_folders.exportFolder).filePath("Blue cell.png"));
    // The export keeps the template size of 420 by 220. Cell 2's centre must be near pure blue
    // within a small tolerance, while every other region centre must be exactly white.
    QCOMPARE(exported.size(), QSize(420, 220));
    for (int nRegion = 0; nRegion < reopened.GetRegionCount(); ++nRegion) {
        const QPoint centre = reopened.GetRegion(nRegion)->GetRegion().GetRgnBox().center();
        const QColor colour(exported.pixel(centre));
        if (nRegion == 2)
            QVERIFY2(colour.blue() > 240 && colour.red() < 16 && colour.green() < 16, qPrintable(colour.name()));
        else
            QCOMPARE(colour, QColor(Qt::white));
    }
    QVERIFY(m_pPrompter->m_messages.isEmpty());
    app.ExitInstance();
}

void TestMosavelleWindows::mosavelleOffersTheGroupsOfItsTemplate_data()
{
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("offered");
    // When the template names groups, only those are offered; when it names none, every texture
    // folder is offered, in the order glass, stone.
    QTest::newRow("template naming one group") << QStringList { "stone" } << QStringList { "stone" };
    QTest::newRow("template naming none") << QStringList() << QStringList { "glass", "stone" };
}

void TestMosavelleWindows::mosavelleOffersTheGroupsOfItsTemplate()
{
    QFETCH(QStringList, named);
    QFETCH(QStringList, offered);
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    {
        CTemplateModel model;
        BuildCellTemplate(model, QSize(300, 200), 2, 1, named);
        QVERIFY(WriteModelFile(model, QDir(g_folders.templatesFolder).filePath("Grid.ctp")));
    }
    for (const char* pszGroup : { "glass", "stone" })
        QVERIFY(QDir(g_folders.texturesFolder).mkdir(QString::fromLatin1(pszGroup)));

    frame.GetAction(Cmd::kNewMosavelle)->trigger();
    auto* pDocument = qobject_cast<CTintoveraDoc*>(app.GetDocManager()->GetActiveDocument());
    QVERIFY(pDocument != nullptr);
    CModalAnswerer answers;
    answers.Add(PickFirstFile());
    frame.GetAction(Cmd::kSelectTemplate)->trigger();
    QCOMPARE(answers.Pending(), 0);
    // The model keeps the template's group names as its strings.
    QCOMPARE(pDocument->GetModel()->GetStrings(), named);
    QComboBox* pGroups = frame.GetAreasPanel()->GetGroupList();
    QStringList shown;
    for (int i = 0; i < pGroups->count(); ++i)
        shown.append(pGroups->itemText(i));
    QCOMPARE(shown, offered);
    app.ExitInstance();
}

void TestMosavelleWindows::ctrlPShowsThePrintDialog()
{
    const QString strPath = WriteTiles(m_pDir->filePath("Tiles.clr"));
    CTintoveraApp app;
    QVERIFY(app.InitInstance({ strPath }));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    bool bPrintDialog = false;
    CModalAnswerer answers;
    // The answerer records whether the modal is a print dialog and rejects it, so nothing is
    // printed.
    answers.Add([&bPrintDialog](QWidget* pModal) {
        bPrintDialog = qobject_cast<QPrintDialog*>(pModal) != nullptr;
        static_cast<QDialog*>(pModal)->reject();
    });
    QTest::keyClick(&frame, Qt::Key_P, Qt::ControlModifier);
    // Ctrl+P reaches the dialog through the event loop, so the test waits until one modal has been
    // seen.
    QTRY_COMPARE(answers.ModalsSeen(), 1);
    QVERIFY(bPrintDialog);
    app.ExitInstance();
}

void TestMosavelleWindows::printAction_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("bPrinter");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<QString>("message");
    // Each row gives the file to print, whether a printer exists, the expected return code and the
    // expected end of the first message.
    QTest::newRow("mosavelle") << "Tiles.clr" << true << 0 << "";
    QTest::newRow("missing file") << "Missing.clr" << true << 1 << "Failed to open document.";
    QTest::newRow("template") << "Grid.ctp" << true << 1 << "cannot be printed: only mosavelles are printed.";
    QTest::newRow("no printer") << "Tiles.clr" << false << 1 << "cannot be printed: there is no printer.";
}

void TestMosavelleWindows::printAction()
{
    QFETCH(QString, file);
    QFETCH(bool, bPrinter);
    QFETCH(int, nResult);
    QFETCH(QString, message);
    WriteTiles(m_pDir->filePath("Tiles.clr"));
    WriteTiles(m_pDir->filePath("Grid.ctp"));
    const QString strPdf = m_pDir->filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // What Qt gives for the default printer where there is no print system.
    printer.setOutputFileName(bPrinter ? strPdf : QString());
    CTintoveraApp app;
    // Printing from the file must not show the frame or the areas panel. The PDF exists only when
    // the result is 0, and the message is matched by its end only.
    QCOMPARE(app.PrintDocumentFile(m_pDir->filePath(file), printer), nResult);
    QVERIFY(!app.GetMainFrame()->isVisible());
    QVERIFY(!app.GetMainFrame()->GetAreasPanel()->isVisible());
    QCOMPARE(QFileInfo::exists(strPdf), nResult == 0);
    if (message.isEmpty())
        QVERIFY(m_pPrompter->m_messages.isEmpty());
    else
        QVERIFY(m_pPrompter->m_messages.value(0).strText.endsWith(message));
    app.ExitInstance();
}

void TestMosavelleWindows::zoomKeysReachTheActiveView_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<float>("startZoom");
    // Below zero: the zoom that fits the window.
    QTest::addColumn<float>("expectedZoom");

    // The keys are tried on a mosavelle and on a template. Zoom steps by a factor of √2, so Ctrl++
    // from 1 and Ctrl+- from 2 both give 1.4142135. Ctrl+= and the keypad keys must act like plus
    // and minus, and Ctrl+1 from 2 gives 1.
    for (const QString& strFile : { QStringLiteral("Tiles.clr"), QStringLiteral("Grid.ctp") }) {
        const QByteArray name = strFile.toUtf8() + ", ";
        QTest::newRow(name + "Ctrl++") << strFile << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 1.0f
                                       << 1.4142135f;
        QTest::newRow(name + "Ctrl+=") << strFile << int(Qt::Key_Equal) << int(Qt::ControlModifier) << 1.0f
                                       << 1.4142135f;
        QTest::newRow(name + "Ctrl+keypad +")
            << strFile << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1.0f << 1.4142135f;
        QTest::newRow(name + "Ctrl+-") << strFile << int(Qt::Key_Minus) << int(Qt::ControlModifier) << 2.0f
                                       << 1.4142135f;
        QTest::newRow(name + "Ctrl+keypad -")
            << strFile << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 2.0f << 1.4142135f;
        QTest::newRow(name + "Ctrl+0") << strFile << int(Qt::Key_0) << int(Qt::ControlModifier) << 1.0f << -1.0f;
        QTest::newRow(name + "Ctrl+1") << strFile << int(Qt::Key_1) << int(Qt::ControlModifier) << 2.0f << 1.0f;
    }
}

void TestMosavelleWindows::zoomKeysReachTheActiveView()
{
    QFETCH(QString, file);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(float, startZoom);
    QFETCH(float, expectedZoom);
    const QString strPath = WriteTiles(m_pDir->filePath(file));
    CTintoveraApp app;
    QVERIFY(app.InitInstance({ strPath }));
    CMainFrame& frame = *app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QCOMPARE(app.GetDocManager()->GetDocuments().size(), 1);
    auto* pView = qobject_cast<CTintoveraViewBase*>(app.GetDocManager()->GetDocuments().at(0)->GetFirstView());
    QVERIFY(pView != nullptr);
    // The start zoom is set and events processed first, so the fit zoom is read from the laid-out
    // view. The start must differ from the expected zoom, otherwise a pass would not show that the
    // key acted.
    pView->ZoomAbout(startZoom, QPointF(0, 0));
    QCoreApplication::processEvents();
    if (expectedZoom < 0)
        expectedZoom = pView->GetFitZoom();
    QVERIFY(!qFuzzyCompare(pView->GetZoomX(), expectedZoom));

    // The key goes to the frame, not the view, so the shortcut must be routed to the active view.
    QTest::keyClick(&frame, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY2(qFuzzyCompare(pView->GetZoomX(), expectedZoom), qPrintable(QString::number(pView->GetZoomX())));
    app.ExitInstance();
}

void TestMosavelleWindows::viewMenuAcceleratorsAreUnique_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("mosavelle") << "Tiles.clr";
    QTest::newRow("template") << "Grid.ctp";
}

void TestMosavelleWindows::viewMenuAcceleratorsAreUnique()
{
    QFETCH(QString, file);
    const QString strPath = WriteTiles(m_pDir->filePath(file));
    CTintoveraApp app;
    QVERIFY(app.InitInstance({ strPath }));
    CMainFrame& frame = *app.GetMainFrame();
    QMenu* pMenu = Menu(frame, "&View");
    QVERIFY(pMenu != nullptr);
    emit pMenu->aboutToShow();
    QSet<QChar> seen;
    int nZoomItems = 0;
    for (const QAction* pAction : pMenu->actions()) {
        const QString strText = pAction->text();
        // The first '&' marks the accelerator. A text with none, or ending in '&', is skipped, and
        // letters are compared without case.
        const qsizetype nAmp = strText.indexOf(QLatin1Char('&'));
        if (strText.contains(QStringLiteral("Zoom")) || strText.contains(QStringLiteral("Fit"))) {
            ++nZoomItems;
            QVERIFY2(nAmp >= 0, qPrintable(strText));
            // A picture that fits the window at 1:1 can be made larger and fitted.
            if (strText.contains(QStringLiteral("&In")) || strText.contains(QStringLiteral("Fit")))
                QVERIFY2(pAction->isEnabled(), qPrintable(strText));
        }
        if (nAmp < 0 || nAmp + 1 >= strText.size())
            continue;
        const QChar accelerator = strText.at(nAmp + 1).toLower();
        QVERIFY2(!seen.contains(accelerator), qPrintable(strText));
        seen.insert(accelerator);
    }
    // The four zoom items are Zoom In, Zoom Out, Fit in Window and Zoom 1:1.
    QCOMPARE(nZoomItems, 4);
    app.ExitInstance();
}

QTEST_MAIN(TestMosavelleWindows)
#include "tst_mosavellewindows.moc"
