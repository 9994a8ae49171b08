/*
 * Drives the main MDI window and a document manager for template files through menus, actions,
 * mouse input, drag and drop and modal dialogs. WindowFixture builds them as the application does
 * over a temporary folder and points the global templates folder into it. Message boxes go to
 * CScriptedPrompter, which records the texts and hands out queued answers, or to CWidgetPrompter
 * where real dialogs are needed. CModalAnswerer handles each modal dialog that opens. Closed
 * documents are deleted later, so FlushDeletes runs before the document list is counted.
 */
#include "app/MainFrame.h"
#include "app/TemplateFrame.h"
#include "app/WidgetPrompter.h"
#include "catalog/TemplatePicker.h"
#include "docview/AreaNameDlg.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/TintoveraTemplateView.h"
#include "settings/FolderSettings.h"
#include "settings/RecentFileList.h"
#include "support/AppIdentity.h"

#include "FrameTestSupport.h"
#include "ModalAnswerer.h"
#include "ModelTestSupport.h"
#include "ScriptedPrompter.h"
#include "TemplateDocType.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A view that handles Save itself, to show that a view's command wins over
// its document's.
class CSavingView : public CTintoveraTemplateView {
public:
    // Because this view registers its own Save command, a Save action reaching it shows the view
    // is asked before its document.
    explicit CSavingView(CDocument* pDocument)
        : CTintoveraTemplateView(pDocument)
    {
        AddCommand(Cmd::kSave, [this] { ++m_nSaves; });
    }
    int m_nSaves = 0;
};

using ViewFactory = std::function<CView*(CDocument*)>;

// The main window with a document manager for template files, as the
// application sets them up, over a templates folder of its own.
struct WindowFixture {
    // Members are built in declaration order: dir, recent, frame, then manager. The manager can
    // therefore take the frame's MDI area and the recent list in the initialiser list. Destruction
    // runs in reverse, so the temporary folder is removed last.
    explicit WindowFixture(ViewFactory viewFactory = {})
        : manager(frame.GetMdiArea(), &recent)
    {
        QDir(dir.path()).mkdir(QStringLiteral("templates"));
        // g_folders is global and shared by every test, so each fixture sets it afresh; the path
        // ends in a slash.
        g_folders.templatesFolder = dir.path() + QStringLiteral("/templates/");
        AddTemplateDocType(manager, std::move(viewFactory));
        frame.SetDocManager(&manager);
        frame.resize(1000, 700);
        frame.show();
    }

    QString Write(const QString& strName, const QByteArray& content) const
    {
        const QString strPath = dir.path() + QLatin1Char('/') + strName;
        QFile file(strPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        // The canonical path is what the tests compare with GetPathName and with recent entries.
        // canonicalFilePath returns an empty string if the file was not written.
        return QFileInfo(strPath).canonicalFilePath();
    }
    CTintoveraTemplateDoc* Open(const QString& strName)
    {
        // Every opened file gets the same RichBody content. The qobject_cast yields null when the
        // open fails, which the tests check.
        return qobject_cast<CTintoveraTemplateDoc*>(manager.OpenDocumentFile(Write(strName, Packed(RichBody()))));
    }
    QAction* Action(int nId) const { return frame.GetAction(nId); }

    QTemporaryDir dir;
    CRecentFileList recent { 16 };
    CMainFrame frame { recent };
    CDocManager manager;
};

} // namespace

class TestDocumentWindows : public QObject {
    Q_OBJECT

private slots:
    void menusFollowTheActiveDocument();
    void newWindowShowsTheActiveDocumentAgain();
    void commandsFollowTheRoute();
    void areaCommandsFollowSelectionAndCorrectionMode();
    void exitAsksToSaveModifiedDocuments_data();
    void exitAsksToSaveModifiedDocuments();
    void exitKeepsDocumentsThatWereNotSaved();
    void cancelledAreaNameChangesNothing();
    void droppedFilesOpen();
    void arrangeIconsLinesUpMinimisedWindows();
    void texturesGroupsOpensItsDialog();
    void recentEntryOpensItsFile();
    void clickCreateAreaSaveAndReadBack();
};

void TestDocumentWindows::menusFollowTheActiveDocument()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    QCOMPARE(fixture.frame.GetMenuId(), int(CMainFrame::kMenuNoDocument));
    // With no document only three menus exist; opening a template document switches the frame to
    // the template menu set with six.
    QCOMPARE(MenuTitles(fixture.frame), (QStringList { "&File", "&View", "&Help" }));

    CTintoveraTemplateDoc* pDocument = fixture.Open(QStringLiteral("Rose.ctp"));
    QVERIFY(pDocument != nullptr);
    QCOMPARE(fixture.frame.GetMenuId(), int(CMainFrame::kMenuTemplate));
    QCOMPARE(MenuTitles(fixture.frame), (QStringList { "&File", "&Edit", "&View", "&Template", "&Window", "&Help" }));
    // The File menu is refreshed as when it is opened. Item 7, between the two separators, is then
    // the recent entry "&1 " plus the document's path, added by opening it.
    emit Menu(fixture.frame, "&File")->aboutToShow();
    QStringList file = MenuTexts(Menu(fixture.frame, "&File"));
    QCOMPARE(file.mid(0, 7), (QStringList { "&New mosavelle\tCtrl+N", "&Open...\tCtrl+O", "&Import drawing...",
                                            "&Close", "&Save\tCtrl+S", "Save &As...", "-" }));
    QCOMPARE(file.mid(8),
             (QStringList { "-", "Connec&tion setup...", "&Download...", "-", "Send to ser&ver...", "-", "E&xit" }));
    QCOMPARE(file.at(7), QStringLiteral("&1 ") + pDocument->GetPathName());
    QCOMPARE(MenuTexts(Menu(fixture.frame, "&Edit")), (QStringList { "&Undo\tCtrl+Z", "&Redo\tCtrl+Y" }));
    QCOMPARE(MenuTexts(Menu(fixture.frame, "&View")),
             (QStringList { "&Toolbar", "&Status Bar", "&Areas", "Te&xtures groups", "-", "Zoom &In\tCtrl++",
                            "Zoom &Out\tCtrl+-", "&Fit in Window\tCtrl+0", "Zoom &1:1\tCtrl+1" }));
    QCOMPARE(MenuTexts(Menu(fixture.frame, "&Template")),
             (QStringList { "&Deselect all regions", "-", "&Create area from selected",
                            "&Add selected to existing group", "Delete selected from &existing area",
                            "Delete selected from cac&he", "-", "&Texture groups...", "-", "S&mooth lines",
                            "C&orrection mode", "Close &gaps...", "-", "Zoom &in", "Zoom o&ut", "&1:1", "&Pen" }));
    QCOMPARE(MenuTexts(Menu(fixture.frame, "&Window")),
             (QStringList { "&New Window", "&Cascade", "&Tile", "&Arrange Icons" }));
    QCOMPARE(MenuTexts(Menu(fixture.frame, "&Help")), (QStringList { "&Help...", "&Brevanto Mosavelle..." }));
    QVERIFY(fixture.Action(Cmd::kSave)->isEnabled());
    QVERIFY(fixture.Action(Cmd::kClose)->isEnabled());
    QVERIFY(fixture.Action(Cmd::kTexturesGroups)->isEnabled());
    // Commands of other documents and of later work stay visibly disabled.
    QVERIFY(!fixture.Action(Cmd::kExport)->isEnabled());
    QVERIFY(!fixture.Action(Cmd::kSelectTemplate)->isEnabled());
    QVERIFY(fixture.Action(Cmd::kSendToServer)->isEnabled());
    QVERIFY(fixture.Action(Cmd::kDownload)->isEnabled());

    fixture.Action(Cmd::kClose)->trigger();
    // Close only schedules the deletion; the document list is checked after FlushDeletes.
    FlushDeletes();
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    QCOMPARE(fixture.frame.GetMenuId(), int(CMainFrame::kMenuNoDocument));
    QCOMPARE(MenuTitles(fixture.frame), (QStringList { "&File", "&View", "&Help" }));
    QVERIFY(!fixture.Action(Cmd::kSave)->isEnabled());
    QVERIFY(!fixture.Action(Cmd::kClose)->isEnabled());
}

void TestDocumentWindows::newWindowShowsTheActiveDocumentAgain()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    // New Window needs an active document and is disabled before one is open.
    QVERIFY(!fixture.Action(Cmd::kNewWindow)->isEnabled());
    CTintoveraTemplateDoc* pDocument = fixture.Open(QStringLiteral("Rose.ctp"));
    QVERIFY(pDocument != nullptr);
    QVERIFY(fixture.Action(Cmd::kNewWindow)->isEnabled());
    fixture.Action(Cmd::kNewWindow)->trigger();

    const QList<QMdiSubWindow*> frames = fixture.frame.GetMdiArea()->subWindowList();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(pDocument->GetViews().size(), 2);
    QVERIFY(qobject_cast<CTemplateFrame*>(frames.at(1)) != nullptr);
    QCOMPARE(qobject_cast<CView*>(frames.at(1)->widget())->GetDocument(), pDocument);
    QCOMPARE(fixture.frame.GetMdiArea()->activeSubWindow(), frames.at(1));
    // The second window of one document gets the ":2" suffix in the frame title and becomes the
    // active subwindow.
    QCOMPARE(fixture.frame.windowTitle(), ApplicationTitle() + " - Rose.ctp:2");

    fixture.Action(Cmd::kTile)->trigger();
    // Tile must leave the two windows apart, and Cascade must make them overlap.
    QVERIFY(!frames.at(0)->geometry().intersects(frames.at(1)->geometry()));
    fixture.Action(Cmd::kCascade)->trigger();
    QVERIFY(frames.at(0)->geometry().intersects(frames.at(1)->geometry()));
}

void TestDocumentWindows::commandsFollowTheRoute()
{
    CScriptedPrompter prompter;
    // The factory makes every view of this fixture a CSavingView.
    WindowFixture fixture([](CDocument* pDocument) { return new CSavingView(pDocument); });
    CTintoveraTemplateDoc* pDocument = fixture.Open(QStringLiteral("Rose.ctp"));
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CSavingView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    pDocument->GetModel()->SetName(QStringLiteral("Changed"));
    pDocument->SetModifiedFlag(true);
    fixture.Action(Cmd::kSave)->trigger();
    QCOMPARE(pView->m_nSaves, 1);
    // The document's own Save did not run.
    QVERIFY(pDocument->IsModified());
    CTemplateModel back;
    QVERIFY(back.LoadFile(pDocument->GetPathName()));
    QCOMPARE(back.GetName(), QStringLiteral("Rose window"));

    // The document's commands are reached where the view has none.
    CModalAnswerer answers;
    QStringList pickers;
    // Save As has no view handler, so it reaches the document, whose handler opens a
    // CTemplatePicker. The answerer records the dialog's class and cancels it.
    answers.Add([&pickers](QWidget* pModal) {
        pickers.append(pModal->metaObject()->className());
        CModalAnswerer::ClickButton(pModal, QStringLiteral("&Cancel"));
    });
    fixture.Action(Cmd::kSaveAs)->trigger();
    QCOMPARE(pickers, QStringList { "CTemplatePicker" });
}

void TestDocumentWindows::areaCommandsFollowSelectionAndCorrectionMode()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.Open(QStringLiteral("Rose.ctp"));
    QVERIFY(pDocument != nullptr);
    QAction* pCreate = fixture.Action(Cmd::kCreateAreaFromSelection);
    QAction* pRemove = fixture.Action(Cmd::kRemoveSelectionFromAreas);
    QAction* pCorrection = fixture.Action(Cmd::kCorrectionMode);
    QVERIFY(!pCreate->isEnabled());

    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    // ModelToClient turns model coordinates into view coordinates. (1.5, 1.5) lies inside the
    // first region, so toggling there selects exactly one region.
    const QPointF click = pView->ModelToClient(QPointF(1.5, 1.5));
    pDocument->GetModel()->ToggleRegionAt(float(click.x()), float(click.y()));
    QCOMPARE(pDocument->GetModel()->CountSelectedRegions(), 1);
    // The selection was changed on the model directly, not through input, so the command states
    // are refreshed explicitly before they are read.
    fixture.frame.UpdateCommands();
    QVERIFY(pCreate->isEnabled());
    QVERIFY(pRemove->isEnabled());

    QVERIFY(pCorrection->isEnabled());
    // Turning on correction mode checks its action and disables the three area commands, yet the
    // selection itself stays at one region.
    pCorrection->trigger();
    QVERIFY(pDocument->GetModel()->IsCorrectionMode());
    QVERIFY(pCorrection->isChecked());
    QVERIFY(!pCreate->isEnabled());
    QVERIFY(!pRemove->isEnabled());
    QVERIFY(!fixture.Action(Cmd::kAddSelectionToArea)->isEnabled());
    QCOMPARE(pDocument->GetModel()->CountSelectedRegions(), 1);
}

void TestDocumentWindows::exitAsksToSaveModifiedDocuments_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("bClosed");
    // Yes and No both let the program close; only Yes writes the new name to disk. Cancel keeps
    // the window and the document.
    QTest::newRow("yes") << int(MessageAnswer::Yes) << true;
    QTest::newRow("no") << int(MessageAnswer::No) << true;
    QTest::newRow("cancel") << int(MessageAnswer::Cancel) << false;
}

void TestDocumentWindows::exitAsksToSaveModifiedDocuments()
{
    QFETCH(int, answer);
    QFETCH(bool, bClosed);
    CScriptedPrompter prompter;
    WindowFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.Open(QStringLiteral("Rose.ctp"));
    QVERIFY(pDocument != nullptr);
    const QString strPath = pDocument->GetPathName();
    pDocument->GetModel()->SetName(QStringLiteral("Changed"));
    pDocument->SetModifiedFlag(true);
    // One queued answer for the one "Save changes" question that Exit asks about the single
    // modified document.
    prompter.m_answers = { MessageAnswer(answer) };

    fixture.Action(Cmd::kExit)->trigger();
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText, QStringLiteral("Save changes to %1?").arg(strPath));
    QCOMPARE(fixture.frame.isVisible(), !bClosed);
    FlushDeletes();
    QCOMPARE(fixture.manager.GetDocuments().size(), bClosed ? 0 : 1);
    CTemplateModel back;
    QVERIFY(back.LoadFile(strPath));
    QCOMPARE(back.GetName(),
             MessageAnswer(answer) == MessageAnswer::Yes ? QStringLiteral("Changed") : QStringLiteral("Rose window"));
}

void TestDocumentWindows::exitKeepsDocumentsThatWereNotSaved()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    QVERIFY(QDir(fixture.dir.path()).mkdir(QStringLiteral("work")));
    QPointer<CTintoveraTemplateDoc> pIris = fixture.Open(QStringLiteral("Iris.ctp"));
    // Rose lives in a subfolder so that removing the folder later makes only its save fail while
    // Iris still saves.
    QPointer<CTintoveraTemplateDoc> pRose = fixture.Open(QStringLiteral("work/Rose.ctp"));
    QVERIFY(pIris != nullptr && pRose != nullptr);
    const QString strRose = pRose->GetPathName();
    for (CTintoveraTemplateDoc* pDocument : { pIris.data(), pRose.data() }) {
        pDocument->GetModel()->SetName(QStringLiteral("Changed"));
        pDocument->SetModifiedFlag(true);
    }
    // Rose's folder goes: its save fails.
    QVERIFY(QDir(fixture.dir.path() + QStringLiteral("/work")).removeRecursively());
    // Both questions get Yes. The three recorded messages are the two questions and one more after
    // Rose's failed save.
    prompter.m_answers = { MessageAnswer::Yes, MessageAnswer::Yes };

    fixture.Action(Cmd::kExit)->trigger();
    QCOMPARE(prompter.m_messages.size(), 3);
    QCOMPARE(prompter.m_messages.at(0).strText, QStringLiteral("Save changes to %1?").arg(pIris->GetPathName()));
    QCOMPARE(prompter.m_messages.at(1).strText, QStringLiteral("Save changes to %1?").arg(strRose));
    // The program stays, with the document whose save did not happen open and modified.
    QVERIFY(fixture.frame.isVisible());
    FlushDeletes();
    // QPointer turns null when its document is deleted, so both staying non-null proves neither
    // was destroyed.
    QVERIFY(!pIris.isNull() && !pRose.isNull());
    QCOMPARE(fixture.manager.GetDocuments().size(), 2);
    QCOMPARE(fixture.frame.GetMdiArea()->subWindowList().size(), 2);
    QVERIFY(pRose->IsModified());
    QCOMPARE(pRose->GetModel()->GetName(), QStringLiteral("Changed"));
    // Iris was saved during the aborted exit and is no longer modified; its file holds the new
    // name.
    QVERIFY(!pIris->IsModified());
    CTemplateModel iris;
    QVERIFY(iris.LoadFile(pIris->GetPathName()));
    QCOMPARE(iris.GetName(), QStringLiteral("Changed"));

    // With the folder back, Exit saves Rose and the program ends.
    QVERIFY(QDir(fixture.dir.path()).mkdir(QStringLiteral("work")));
    // Only Rose is still modified, so the second Exit asks one question, the fourth message in
    // all, and this time the program ends.
    prompter.m_answers = { MessageAnswer::Yes };
    fixture.Action(Cmd::kExit)->trigger();
    QCOMPARE(prompter.m_messages.size(), 4);
    QVERIFY(!fixture.frame.isVisible());
    FlushDeletes();
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    CTemplateModel rose;
    QVERIFY(rose.LoadFile(strRose));
    QCOMPARE(rose.GetName(), QStringLiteral("Changed"));
}

void TestDocumentWindows::cancelledAreaNameChangesNothing()
{
    CWidgetPrompter prompter;
    // The scope installs the real widget prompter for this test, with the main window as its
    // parent, so dialogs are real windows that CModalAnswerer can answer.
    const CPrompterScope scope(prompter);
    WindowFixture fixture;
    prompter.SetMainWindow(&fixture.frame);
    // The click below needs the window on screen to reach the view.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.frame));
    CTintoveraTemplateDoc* pDocument = fixture.Open(QStringLiteral("Rose.ctp"));
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    CTemplateModel& model = *pDocument->GetModel();
    // A click on region r1, which is in the area "Sky" with r2.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pView->ModelToClient(QPointF(1.5, 1.5)).toPoint());
    QCOMPARE(model.CountSelectedRegions(), 1);
    // QTRY_VERIFY polls, as the action is not necessarily enabled at the moment the click returns.
    QTRY_VERIFY(fixture.Action(Cmd::kCreateAreaFromSelection)->isEnabled());
    // Saving first clears the modified flag and gives a baseline: after the cancel the flag must
    // still be clear and the history length unchanged.
    QVERIFY(pDocument->OnCommand(Cmd::kSave));
    const int nSteps = pDocument->GetHistory().GetCount();

    CModalAnswerer answers;
    answers.Add([](QWidget* pModal) {
        QVERIFY(qobject_cast<CAreaNameDlg*>(pModal) != nullptr);
        CModalAnswerer::ClickButton(pModal, QStringLiteral("Cancel"));
    });
    fixture.Action(Cmd::kCreateAreaFromSelection)->trigger();
    // No handler left pending proves the name dialog actually opened before it was cancelled.
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(model.GetAreaCount(), 2);
    QCOMPARE(model.GetArea(0)->GetName(), QStringLiteral("Sky"));
    QCOMPARE(model.GetArea(0)->GetMembers(), (QStringList { "r1", "r2" }));
    QCOMPARE(model.CountSelectedRegions(), 1);
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(pDocument->GetHistory().GetCount(), nSteps);
}

void TestDocumentWindows::droppedFilesOpen()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    const QString strRose = fixture.Write(QStringLiteral("Rose.ctp"), Packed(RichBody()));
    const QString strIris = fixture.Write(QStringLiteral("Iris.ctp"), Packed(RichBody()));
    QMimeData data;
    // Two local files and one https address. Only the local files open, in the order given, and
    // the address is dropped without a message.
    data.setUrls({ QUrl::fromLocalFile(strRose), QUrl::fromLocalFile(strIris), QUrl("https://example.org/a.ctp") });

    QWidget* pTarget = &fixture.frame;
    const QPoint point = pTarget->rect().center();
    // The frame itself is the drop target; accepting the enter event is what lets the drop follow.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(fixture.manager.GetDocuments().size(), 2);
    QCOMPARE(fixture.manager.GetDocuments().at(0)->GetPathName(), strRose);
    QCOMPARE(fixture.manager.GetDocuments().at(1)->GetPathName(), strIris);
    QVERIFY(prompter.m_messages.isEmpty());

    // Something without files is not taken.
    QMimeData text;
    text.setText(QStringLiteral("Rose.ctp"));
    QDragEnterEvent textEnter(point, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Events start out accepted, so ignore() is called first to make isAccepted report only the
    // frame's own decision.
    textEnter.ignore();
    QApplication::sendEvent(pTarget, &textEnter);
    QVERIFY(!textEnter.isAccepted());
}

void TestDocumentWindows::arrangeIconsLinesUpMinimisedWindows()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.frame));
    QList<QMdiSubWindow*> frames;
    for (const char* pszName : { "Rose.ctp", "Iris.ctp", "Tulip.ctp" }) {
        QVERIFY(fixture.Open(QString::fromLatin1(pszName)) != nullptr);
        frames.append(fixture.frame.GetMdiArea()->activeSubWindow());
    }
    // Two of the three windows are minimised and then moved to scattered places, so arranging has
    // to line them up again; the normal middle window must stay where it was.
    frames.at(0)->showMinimized();
    frames.at(2)->showMinimized();
    frames.at(0)->move(300, 40);
    frames.at(2)->move(120, 200);
    const QRect normal = frames.at(1)->geometry();
    fixture.Action(Cmd::kArrangeIcons)->trigger();

    const int nBottom = fixture.frame.GetMdiArea()->viewport()->height();
    // QRect::bottom() is top + height - 1, so the minimised window touches the viewport's bottom
    // edge when bottom() + 1 equals its height.
    QCOMPARE(frames.at(0)->geometry().bottom() + 1, nBottom);
    QCOMPARE(frames.at(0)->x(), 0);
    QCOMPARE(frames.at(2)->geometry().bottom() + 1, nBottom);
    // The icons line up left to right in window order: the first at x 0 and the third right after
    // it, one icon width along.
    QCOMPARE(frames.at(2)->x(), frames.at(0)->width());
    QCOMPARE(frames.at(1)->geometry(), normal);
}

void TestDocumentWindows::texturesGroupsOpensItsDialog()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    QDir(fixture.dir.path()).mkdir(QStringLiteral("textures"));
    // The dialog reads the textures folder from the global settings, so it is pointed into the
    // temporary folder before the command runs.
    g_folders.texturesFolder = fixture.dir.path() + QStringLiteral("/textures/");
    // The command sits in the menu of template documents.
    QVERIFY(fixture.Open(QStringLiteral("Rose.ctp")) != nullptr);
    QVERIFY(fixture.Action(Cmd::kTexturesGroups)->isEnabled());
    CModalAnswerer answers;
    QStringList dialogs;
    answers.Add([&dialogs](QWidget* pModal) {
        dialogs.append(pModal->metaObject()->className());
        pModal->close();
    });
    fixture.Action(Cmd::kTexturesGroups)->trigger();
    QCOMPARE(dialogs, QStringList { "CTextureGroupsDlg" });
}

void TestDocumentWindows::recentEntryOpensItsFile()
{
    CScriptedPrompter prompter;
    WindowFixture fixture;
    const QString strRose = fixture.Write(QStringLiteral("Rose.ctp"), Packed(RichBody()));
    const QString strIris = fixture.Write(QStringLiteral("Iris.ctp"), Packed(RichBody()));
    fixture.recent.Add(strRose);
    // Iris was added last and is on top, so Rose is the second entry, "&2".
    fixture.recent.Add(strIris);
    QMenu* pFile = Menu(fixture.frame, "&File");
    emit pFile->aboutToShow();
    QAction* pEntry = nullptr;
    for (QAction* pAction : pFile->actions())
        if (pAction->text() == QStringLiteral("&2 ") + strRose)
            pEntry = pAction;
    QVERIFY(pEntry != nullptr);
    QVERIFY(pEntry->isEnabled());
    pEntry->trigger();
    QCOMPARE(fixture.manager.GetDocuments().size(), 1);
    QCOMPARE(fixture.manager.GetActiveDocument()->GetPathName(), strRose);
    // The opened file moves to the top.
    QCOMPARE(fixture.recent.Entries(), (QStringList { strRose, strIris }));

    // An entry whose file is gone is reported and leaves the list.
    QVERIFY(QFile::remove(strIris));
    pFile = Menu(fixture.frame, "&File"); // the template document's menus are up now
    emit pFile->aboutToShow();
    pEntry = nullptr;
    for (QAction* pAction : pFile->actions())
        if (pAction->text() == QStringLiteral("&2 ") + strIris)
            pEntry = pAction;
    QVERIFY(pEntry != nullptr);
    // Iris is now second. Its file is gone, so the open reports one message, opens no document and
    // removes the entry, leaving only Rose.
    pEntry->trigger();
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(fixture.manager.GetDocuments().size(), 1);
    QCOMPARE(fixture.recent.Entries(), (QStringList { strRose }));
}

void TestDocumentWindows::clickCreateAreaSaveAndReadBack()
{
    CWidgetPrompter prompter;
    const CPrompterScope scope(prompter);
    WindowFixture fixture;
    prompter.SetMainWindow(&fixture.frame);
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.frame));
    const QString strPath = fixture.Write(QStringLiteral("Cells.ctp"), Packed(TwoCellBody()));
    auto* pDocument = qobject_cast<CTintoveraTemplateDoc*>(fixture.manager.OpenDocumentFile(strPath));
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CTintoveraTemplateView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    // The two-cell file starts with no regions; the click is what creates the first one.
    QCOMPARE(pDocument->GetModel()->GetRegionCount(), 0);

    // A click in the left cell makes its region, selected.
    const QPoint click = pView->ModelToClient(QPointF(5.5, 5.5)).toPoint();
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, click);
    QCOMPARE(pDocument->GetModel()->GetRegionCount(), 1);
    QCOMPARE(pDocument->GetModel()->CountSelectedRegions(), 1);
    QTRY_VERIFY(fixture.Action(Cmd::kCreateAreaFromSelection)->isEnabled());

    CModalAnswerer answers;
    answers.Add([](QWidget* pModal) {
        QVERIFY(qobject_cast<CAreaNameDlg*>(pModal) != nullptr);
        // The dialog gets a name typed into its line edit and is confirmed with OK, so the area is
        // created.
        pModal->findChild<QLineEdit*>()->setText(QStringLiteral("Left wing"));
        CModalAnswerer::ClickButton(pModal, QStringLiteral("OK"));
    });
    fixture.Action(Cmd::kCreateAreaFromSelection)->trigger();
    QCOMPARE(answers.Pending(), 0);
    QVERIFY(pDocument->IsModified());

    fixture.Action(Cmd::kSave)->trigger();
    // Still one modal seen after Save: saving a file that already has a path opens no dialog.
    QCOMPARE(answers.ModalsSeen(), 1);
    QVERIFY(!pDocument->IsModified());

    CTemplateModel back;
    QVERIFY(back.LoadFile(strPath));
    QCOMPARE(back.GetWidth(), 32);
    QCOMPARE(back.GetRegionCount(), 1);
    QCOMPARE(back.GetAreaCount(), 1);
    QCOMPARE(back.GetArea(0)->GetName(), QStringLiteral("Left wing"));
    QCOMPARE(back.GetArea(0)->GetMembers(), QStringList { back.GetRegion(0)->GetName() });
    // The region is the left cell: inside it, not in the right one.
    QVERIFY(back.GetRegion(0)->GetRegion().PtInRegion(5, 5));
    QVERIFY(back.GetRegion(0)->GetRegion().PtInRegion(15, 14));
    QVERIFY(!back.GetRegion(0)->GetRegion().PtInRegion(20, 5));
}

QTEST_MAIN(TestDocumentWindows)
#include "tst_documentwindows.moc"
