/*
 * Exercises the template document class through a document fixture that writes files and opens
 * them through a document manager, an MDI area and a recent-file list. A scripted prompter records
 * every message and answers questions, and a modal answerer fills file pickers. The tests cover
 * opening edge cases, Save and Save As, the save prompt on close, area commands enabled by
 * selection and by the areas panel, drawing import with its size question, and cancelling file
 * jobs either from a step or through the progress window's Cancel. The helper classes in the
 * anonymous namespace set process-wide hooks (areas panel host, step observer, worker threshold)
 * when built and reset them when destroyed, so each must live only inside the scope of the test
 * that needs it.
 */
#include "DocTestSupport.h"
#include "FileSizeLimit.h"
#include "ScriptedPrompter.h"
#include "TestFiles.h"
#include "docview/AreasPanelHost.h"
#include "docview/CmdUI.h"
#include "docview/CommandIds.h"

#include "docview/FileJob.h"
#include "support/widgets/ProgressDialog.h"
#include "support/widgets/WorkerJob.h"
#include <QDir>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace {

// The model of a file, read as a fresh model would read it.
struct ReadBack {
    // Loads into a model of its own, so what is checked is what the file holds, not the state of
    // the document that wrote it; bLoaded is true only when LoadFile reports Ok, and several tests
    // read the model without checking it.
    explicit ReadBack(const QString& strPath) { bLoaded = model.LoadFile(strPath).Ok(); }
    CTemplateModel model;
    bool bLoaded = false;
};

// A command counts as enabled only when the target handles the id (OnUpdateCommand returns true)
// and also enables it, so an id the document does not handle reads as disabled.
bool IsEnabled(CCmdTarget& target, int nId)
{
    CCmdUI ui(nId);
    return target.OnUpdateCommand(ui) && ui.IsEnabled();
}

// Stands in for the areas panel: it reports a fixed selected area index (-1 in the data rows means
// no area chosen) and records every attach request, so tests can check who attached and with which
// force flag.
class CFixedAreasPanel : public IAreasPanelHost {
public:
    explicit CFixedAreasPanel(int nSelected)
        : m_nSelected(nSelected)
    {
        // The document reaches the panel only through this global host, which is why the
        // destructor clears it again; a later test would otherwise see a host that no longer
        // exists.
        SetAreasPanelHost(this);
    }
    ~CFixedAreasPanel() override { SetAreasPanelHost(nullptr); }
    void AttachAreasPanel(CDocument* pDocument, CTemplateModel*, CView*, bool bForce) override
    {
        // Each call is kept as a document and force-flag pair; createAreaAttachesThePanel expects
        // exactly one, with force set.
        m_attached.append({ pDocument, bForce });
    }
    int GetSelectedAreaIndex() const override { return m_nSelected; }
    // No document owns this panel, so any comparison against a document's own pointer fails.
    CDocument* GetAreasPanelDocument() const override { return nullptr; }

    int m_nSelected;
    QList<QPair<CDocument*, bool>> m_attached;
};

// Stops every file job while it lives at its first step into the work: from
// the step itself, or by waiting there for the progress window's Cancel,
// which a timer clicks as soon as the window shows. Every job goes to a
// worker meanwhile, however small its file.
class CJobStopper {
public:
    // Both hooks are process-wide, so every file job started while a stopper lives is affected,
    // not only the one the test means.
    explicit CJobStopper(bool bByButton)
    {
        CFileJob::SetWorkerBytes(0);
        CFileJob::SetStepObserver([bByButton](CWorkControl& control, const QString&, qint64 nDone, qint64) {
            // The first report, with nothing done yet, is let through, so the job is already in
            // its work and not merely starting when it is stopped.
            if (nDone == 0)
                return;
            if (!bByButton) {
                // Cancels from the worker's own step; no button is involved, so m_nClicks stays 0,
                // which the tests check for this mode.
                control.Cancel();
                return;
            }
            // A bound only against a test that would otherwise hang.
            const QDeadlineTimer deadline(60000);
            // Holds the worker at this step while the GUI thread's timer finds the progress window
            // and clicks Cancel, which makes IsCancelled true; if no click comes, the 60 s
            // deadline releases the job and the test fails on its other checks instead of hanging.
            while (!control.IsCancelled() && !deadline.hasExpired())
                QThread::msleep(1);
        });
        // Cancelling from the step needs no timer, so none is started.
        if (!bByButton)
            return;
        // Runs on the GUI thread every 10 ms; only a visible progress window with an enabled
        // Cancel is clicked, and each click is counted. The tests expect exactly one click, so
        // after the click the window must hide or its Cancel must turn disabled.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* pWindow : QApplication::topLevelWidgets()) {
                auto* pProgress = qobject_cast<CProgressDialog*>(pWindow);
                if (pProgress == nullptr || !pProgress->isVisible() || !pProgress->CancelButton()->isEnabled())
                    continue;
                ++m_nClicks;
                QTest::mouseClick(pProgress->CancelButton(), Qt::LeftButton);
            }
        });
        m_timer.start(10);
    }
    // Restores the default threshold and removes the observer, so jobs run after the scope behave
    // normally again; the timer stops when the member is destroyed.
    ~CJobStopper()
    {
        CFileJob::SetStepObserver(nullptr);
        CFileJob::SetWorkerBytes(CFileJob::kDefaultWorkerBytes);
    }
    // The timer's lambda captures this and the hooks are global, so a copy would leave two owners
    // resetting the same state.
    CJobStopper(const CJobStopper&) = delete;
    CJobStopper& operator=(const CJobStopper&) = delete;

    // Written only by the timer's lambda on the GUI thread and read by the test after the job
    // returns.
    int m_nClicks = 0;

private:
    QTimer m_timer;
};

// A DXF drawing of one line, which the import makes one outline of.
const QByteArray kLineDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";

// Counts its paintings.
class CPaintProbe : public QWidget {
public:
    // Atomic because a worker-thread step observer in windowPaintsDuringTheImport reads it while
    // paintEvent increments it on the GUI thread.
    std::atomic<int> m_nPaints { 0 };

protected:
    // Paints nothing; the count alone shows whether the GUI thread kept processing events.
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

// Names of the files in a folder.
QStringList FolderFiles(const QString& strFolder)
{
    // QDir::Hidden makes dot-files count too, so a hidden temporary file left behind by a save
    // would change the list.
    return QDir(strFolder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestTemplateDoc : public QObject {
    Q_OBJECT

private slots:
    void openEdgeCases_data();
    void openEdgeCases();
    void unreadableFileOpensNothing();
    void openedDocumentGivesTheModelItsView();
    void saveWritesToTheOpenedPathWithoutAsking();
    void saveAsTakesTheNewName();
    void saveOfAnUntitledDocumentAsksForTheName();
    void failedSaveKeepsTheOldFile();
    void saveKeepsTheFilePermissions();
    void saveIntoAMissingFolderIsRefused();
    void areaCommandRules_data();
    void areaCommandRules();
    void createAreaAttachesThePanel();
    void savePromptOnClose_data();
    void savePromptOnClose();
    void closingKeepsADocumentThatWasNotSaved_data();
    void closingKeepsADocumentThatWasNotSaved();
    void importDrawing_data();
    void importDrawing();
    void areaNameProposalsCountOpenings();
    void cancelledOpenLeavesNoDocument_data();
    void cancelledOpenLeavesNoDocument();
    void cancelledSaveKeepsTheOldFile_data();
    void cancelledSaveKeepsTheOldFile();
    void sizeQuestionGetsTheDrawingsProportions_data();
    void sizeQuestionGetsTheDrawingsProportions();
    void cancelledImportLeavesNoDocument_data();
    void cancelledImportLeavesNoDocument();
    void windowPaintsDuringTheImport();
};

// Rows give the file content, whether it opens, the exact messages shown in order, and the
// expected model name and region count; a zero-length file opens as an empty model with no
// message.
void TestTemplateDoc::openEdgeCases_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("bOpens");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<int>("nRegions");

    QTest::newRow("packed") << PackedFile(RichBody()) << true << QStringList() << "Rose window" << 3;
    QTest::newRow("plain archive") << RichBody() << true << QStringList() << "Rose window" << 3;
    QTest::newRow("zero length") << QByteArray() << true << QStringList() << "" << 0;
    QTest::newRow("wrong format") << PackedFile("NOT A TEMPLATE AT ALL") << false
                                  << QStringList { "Wrong file format!" } << "" << 0;
    QTest::newRow("wrong format, plain") << QByteArray("NOT A TEMPLATE AT ALL") << false
                                         << QStringList { "Wrong file format!" } << "" << 0;
    QTest::newRow("wrong password") << PackedFile(RichBody(), QStringLiteral("secret")) << false
                                    << QStringList { "Password incorrect!!!" } << "" << 0;
    // The container's header, then bytes that are no zlib stream.
    QByteArray damaged = PackedFile(RichBody());
    // kHeaderSize is where the container's payload starts, so the header still reads as valid
    // while the stream after it does not.
    damaged.replace(CPackedArchive::kHeaderSize, 8, QByteArray(8, '\x5A'));
    QTest::newRow("damaged container") << damaged << false << QStringList { "Failed to open document." } << "" << 0;
    // The body is cut to its first 40 bytes before packing, so the container itself is intact and
    // only its contents end early.
    QTest::newRow("cut short") << PackedFile(RichBody().left(40)) << false << QStringList { "Failed to open document." }
                               << "" << 0;
}

// The full list of message texts is compared, so one extra or missing message fails the row as
// well.
void TestTemplateDoc::openEdgeCases()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, bOpens);
    QFETCH(QStringList, messages);
    QFETCH(QString, modelName);
    QFETCH(int, nRegions);

    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), content);
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QStringList shown;
    for (const auto& message : std::as_const(prompter.m_messages))
        shown.append(message.strText);
    QCOMPARE(shown, messages);
    QCOMPARE(pDocument != nullptr, bOpens);
    // A failed open must undo everything: no document in the manager, no MDI window and no
    // recent-file entry.
    if (!bOpens) {
        // The document and its window went; nothing is listed.
        QVERIFY(fixture.manager.GetDocuments().isEmpty());
        QVERIFY(fixture.area.subWindowList().isEmpty());
        QVERIFY(fixture.recent.Entries().isEmpty());
        return;
    }
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(pDocument->GetModel()->GetDocumentKind(), 2);
    QCOMPARE(pDocument->GetModel()->GetName(), modelName);
    QCOMPARE(pDocument->GetModel()->GetRegionCount(), nRegions);
    // The document keeps the canonical path, so the expected value is canonicalised too; the
    // fixture's path as written may differ from it.
    QCOMPARE(pDocument->GetPathName(), QFileInfo(strPath).canonicalFilePath());
    QCOMPARE(pDocument->GetTitle(), QStringLiteral("Rose.ctp"));
    QCOMPARE(fixture.recent.Entries(), QStringList { QFileInfo(strPath).canonicalFilePath() });
    QCOMPARE(fixture.area.subWindowList().size(), 1);
    QCOMPARE(fixture.area.subWindowList().first()->windowTitle(), QStringLiteral("Rose.ctp"));
}

// A folder and a missing file both fail with the same generic message, one for each attempt, and
// leave nothing open.
void TestTemplateDoc::unreadableFileOpensNothing()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    // A folder of that name cannot be read as a file, whoever runs the test.
    QVERIFY(QDir(fixture.dir.path()).mkdir(QStringLiteral("Folder.ctp")));
    QVERIFY(fixture.Open(fixture.Path(QStringLiteral("Folder.ctp"))) == nullptr);
    QVERIFY(fixture.Open(fixture.Path(QStringLiteral("Missing.ctp"))) == nullptr);
    QCOMPARE(prompter.m_messages.size(), 2);
    QCOMPARE(prompter.m_messages.at(0).strText, QStringLiteral("Failed to open document."));
    QCOMPARE(prompter.m_messages.at(1).strText, QStringLiteral("Failed to open document."));
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    QVERIFY(fixture.area.subWindowList().isEmpty());
}

void TestTemplateDoc::openedDocumentGivesTheModelItsView()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.Open(fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody())));
    QVERIFY(pDocument != nullptr);
    auto* pView = dynamic_cast<CPlainView*>(pDocument->GetFirstView());
    QVERIFY(pView != nullptr);
    // The model's view is compared as an IViewPort pointer, the type GetView is compared as,
    // against the document's first view.
    QCOMPARE(pDocument->GetModel()->GetView(), static_cast<IViewPort*>(pView));
    // The scroll sizes came from the loaded template.
    QCOMPARE(pView->m_scrollTotal, QSize(20, 3));
}

void TestTemplateDoc::saveWritesToTheOpenedPathWithoutAsking()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    pDocument->GetModel()->SetName(QStringLiteral("Renamed"));
    pDocument->SetModifiedFlag(true);
    // Counts modal dialogs opened while it lives; zero shows that Save with a known path asked for
    // no name.
    CModalAnswerer answers;
    QVERIFY(pDocument->OnCommand(Cmd::kSave));
    QCOMPARE(answers.ModalsSeen(), 0);
    QVERIFY(prompter.m_messages.isEmpty());
    QVERIFY(!pDocument->IsModified());
    const ReadBack back(strPath);
    QVERIFY(back.bLoaded);
    QCOMPARE(back.model.GetName(), QStringLiteral("Renamed"));
    QCOMPARE(back.model.GetRegionCount(), 3);
    // Only the template itself is in the folder: the save left no temporary or backup file beside
    // it.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files), QStringList { "Rose.ctp" });
}

void TestTemplateDoc::saveAsTakesTheNewName()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath =
        QFileInfo(fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()))).canonicalFilePath();
    const QByteArray original = DocFixture::Read(strPath);
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    QCOMPARE(fixture.recent.Entries(), QStringList { strPath });

    CModalAnswerer answers;
    // Queues the answer for the next file picker; the file lands under the fixture's "templates"
    // folder, as the expected path shows.
    answers.Add(SaveAsName(QStringLiteral("Copy")));
    QVERIFY(pDocument->OnCommand(Cmd::kSaveAs));
    QCOMPARE(answers.Pending(), 0);
    const QString strNewPath = fixture.Path(QStringLiteral("templates/Copy.ctp"));
    const QString strNewCanonical = QFileInfo(strNewPath).canonicalFilePath();
    // The path name is the picker's path as given, while the recent-file list holds the canonical
    // form of it.
    QCOMPARE(pDocument->GetPathName(), strNewPath);
    // The document, its window and the recent-file list go by the new name.
    QCOMPARE(pDocument->GetTitle(), QStringLiteral("Copy.ctp"));
    QCOMPARE(fixture.area.subWindowList().first()->windowTitle(), QStringLiteral("Copy.ctp"));
    // The newest entry comes first in the recent-file list.
    QCOMPARE(fixture.recent.Entries(), (QStringList { strNewCanonical, strPath }));
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(ReadBack(strNewPath).model.GetName(), QStringLiteral("Rose window"));

    // Later saves go to the new path and leave the opened file alone.
    pDocument->GetModel()->SetName(QStringLiteral("Second"));
    pDocument->SetModifiedFlag(true);
    QVERIFY(pDocument->OnCommand(Cmd::kSave));
    // Still one modal seen: the Save after Save As reused the new path and asked nothing.
    QCOMPARE(answers.ModalsSeen(), 1);
    QCOMPARE(ReadBack(strNewPath).model.GetName(), QStringLiteral("Second"));
    QCOMPARE(DocFixture::Read(strPath), original);

    // The old name opens as a document of its own, in a window of its own name.
    CTintoveraTemplateDoc* pOld = fixture.Open(strPath);
    QVERIFY(pOld != nullptr);
    QVERIFY(pOld != pDocument);
    QCOMPARE(fixture.manager.GetDocuments().size(), 2);
    QCOMPARE(pOld->GetTitle(), QStringLiteral("Rose.ctp"));
    QCOMPARE(pOld->GetModel()->GetName(), QStringLiteral("Rose window"));
    QStringList windowTitles;
    for (const QMdiSubWindow* pFrame : fixture.area.subWindowList())
        windowTitles.append(pFrame->windowTitle());
    QCOMPARE(windowTitles, (QStringList { "Copy.ctp", "Rose.ctp" }));
    // Reopening the old file moves it back to the front of the recent-file list.
    QCOMPARE(fixture.recent.Entries(), (QStringList { strPath, strNewCanonical }));
    // The new name finds the saved document, not another copy.
    QCOMPARE(fixture.Open(strNewPath), pDocument);

    // A cancelled Save As changes nothing.
    answers.Add(CancelPicker());
    QVERIFY(pDocument->OnCommand(Cmd::kSaveAs));
    QCOMPARE(pDocument->GetPathName(), strNewPath);
    QCOMPARE(pDocument->GetTitle(), QStringLiteral("Copy.ctp"));
    QVERIFY(!pDocument->IsModified());
}

void TestTemplateDoc::saveOfAnUntitledDocumentAsksForTheName()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    // Built directly, outside the manager, so it has no path; LoadBytes reports failure by a
    // negative result.
    CTintoveraTemplateDoc document;
    QVERIFY(LoadBytes(*document.GetModel(), RichBody()) >= 0);
    document.SetTitle(QStringLiteral("Template1"));
    document.SetModifiedFlag(true);

    CModalAnswerer answers;
    answers.Add(CancelPicker());
    // With no path, Save goes to the name picker; cancelling it leaves the path empty and the
    // document still modified.
    document.OnFileSave();
    QVERIFY(document.GetPathName().isEmpty());
    QVERIFY(document.IsModified());

    answers.Add(SaveAsName(QStringLiteral("Rose")));
    document.OnFileSave();
    QCOMPARE(answers.Pending(), 0);
    const QString strPath = fixture.Path(QStringLiteral("templates/Rose.ctp"));
    QCOMPARE(document.GetPathName(), strPath);
    // Saved, it goes by its file's name.
    QCOMPARE(document.GetTitle(), QStringLiteral("Rose.ctp"));
    QVERIFY(!document.IsModified());
    QCOMPARE(ReadBack(strPath).model.GetRegionCount(), 3);
}

void TestTemplateDoc::failedSaveKeepsTheOldFile()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    const QByteArray original = DocFixture::Read(strPath);
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    pDocument->GetModel()->SetName(QStringLiteral("Changed"));
    pDocument->SetModifiedFlag(true);
    {
        // The new file is cut off after its first 64 bytes.
        const CFileSizeLimit limit(64);
        // If the limit could not be installed, the save would succeed and the test would prove
        // nothing, so this is checked first.
        QVERIFY(limit.IsSet());
        // The cut-off write makes OnSaveDocument fail, with exactly one message and the modified
        // flag kept.
        QVERIFY(!pDocument->OnSaveDocument(strPath));
    }
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText, QStringLiteral("Failed to save document."));
    QVERIFY(pDocument->IsModified());
    // The original bytes are unchanged, so the failed save must not have written over the file
    // before it was complete.
    QCOMPARE(DocFixture::Read(strPath), original);
    // No temporary file is left beside it.
    QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "Rose.ctp" });

    // Without the limit the same save goes through.
    QVERIFY(pDocument->OnSaveDocument(strPath));
    QCOMPARE(ReadBack(strPath).model.GetName(), QStringLiteral("Changed"));
}

void TestTemplateDoc::saveKeepsTheFilePermissions()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(strPath, permissions));
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    QVERIFY(pDocument->OnSaveDocument(strPath));
    // ReadUser and WriteUser stand for the current user's access, which for the file's owner
    // follows the owner bits, so they are masked out before the owner, group and other bits are
    // compared.
    QCOMPARE(QFile::permissions(strPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), permissions);
}

void TestTemplateDoc::saveIntoAMissingFolderIsRefused()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    CTintoveraTemplateDoc document;
    QVERIFY(LoadBytes(*document.GetModel(), RichBody()) >= 0);
    document.SetModifiedFlag(true);
    // A path inside a folder that does not exist is refused with "Invalid filename.", and the
    // folder is not created as a side effect.
    QVERIFY(!document.OnSaveDocument(fixture.Path(QStringLiteral("missing/Rose.ctp"))));
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText, QStringLiteral("Invalid filename."));
    QVERIFY(document.IsModified());
    QVERIFY(!QFileInfo::exists(fixture.Path(QStringLiteral("missing"))));
}

// nPanelArea is the area index the panel reports, with -1 for none. The selection commands need a
// selected region; Add also needs a panel area; correction mode turns all three off, while Save
// and Save As stay enabled in every row.
void TestTemplateDoc::areaCommandRules_data()
{
    QTest::addColumn<bool>("bSelect");
    QTest::addColumn<bool>("bCorrection");
    QTest::addColumn<int>("nPanelArea");
    QTest::addColumn<bool>("bSelectionCommands");
    QTest::addColumn<bool>("bAddCommand");

    QTest::newRow("nothing selected, no panel area") << false << false << -1 << false << false;
    QTest::newRow("region selected") << true << false << -1 << true << false;
    QTest::newRow("panel area chosen") << false << false << 1 << false << true;
    QTest::newRow("both") << true << false << 0 << true << true;
    QTest::newRow("both in correction mode") << true << true << 0 << false << false;
}

void TestTemplateDoc::areaCommandRules()
{
    QFETCH(bool, bSelect);
    QFETCH(bool, bCorrection);
    QFETCH(int, nPanelArea);
    QFETCH(bool, bSelectionCommands);
    QFETCH(bool, bAddCommand);

    // Registered as the global panel host for the whole test even though it is const; only its
    // reported index matters here.
    const CFixedAreasPanel panel(nPanelArea);
    CTintoveraTemplateDoc document;
    CTemplateModel& model = *document.GetModel();
    QVERIFY(LoadBytes(model, RichBody()) >= 0);
    if (bSelect)
        model.ToggleRegionAt(1, 1);
    QCOMPARE(model.CountSelectedRegions(), bSelect ? 1 : 0);
    model.SetCorrectionMode(bCorrection);
    QCOMPARE(IsEnabled(document, Cmd::kCreateAreaFromSelection), bSelectionCommands);
    QCOMPARE(IsEnabled(document, Cmd::kRemoveSelectionFromAreas), bSelectionCommands);
    QCOMPARE(IsEnabled(document, Cmd::kAddSelectionToArea), bAddCommand);
    QVERIFY(IsEnabled(document, Cmd::kSave));
    QVERIFY(IsEnabled(document, Cmd::kSaveAs));
}

void TestTemplateDoc::createAreaAttachesThePanel()
{
    CScriptedPrompter prompter;
    CFixedAreasPanel panel(1);
    CTintoveraTemplateDoc document;
    CTemplateModel& model = *document.GetModel();
    QVERIFY(LoadBytes(model, RichBody()) >= 0);
    model.ToggleRegionAt(1, 1);

    // A cancelled name changes nothing: the region stays in its area.
    QVERIFY(document.OnCommand(Cmd::kCreateAreaFromSelection));
    QCOMPARE(prompter.m_areaNameProposals.size(), 1);
    QCOMPARE(model.GetAreaCount(), 2);
    QCOMPARE(model.GetArea(0)->GetMembers(), (QStringList { "r1", "r2" }));
    QVERIFY(!document.IsModified());
    QVERIFY(!IsEnabled(document, Cmd::kUndo));
    QVERIFY(panel.m_attached.isEmpty());

    prompter.m_areaNames = QStringList { QStringLiteral("Glass") };
    QVERIFY(document.OnCommand(Cmd::kCreateAreaFromSelection));
    QCOMPARE(model.GetAreaCount(), 3);
    QCOMPARE(model.GetArea(2)->GetName(), QStringLiteral("Glass"));
    QCOMPARE(model.GetArea(2)->GetMembers(), QStringList { "r1" });
    // Creating the area moved r1 out of area 0 into the new area 2, and left r2 where it was.
    QCOMPARE(model.GetArea(0)->GetMembers(), QStringList { "r2" });
    QVERIFY(document.IsModified());
    QCOMPARE(panel.m_attached.size(), 1);
    QCOMPARE(panel.m_attached.first().first, &document);
    // The panel is attached to this document with force set, so it shows the new area.
    QVERIFY(panel.m_attached.first().second);

    // Add to the panel's area 1 ("Sea").
    document.SetModifiedFlag(false);
    model.DeselectAllRegions();
    // This point selects r2, as the membership check below confirms.
    model.ToggleRegionAt(7, 1);
    // The target is the panel's selected area, index 1 here, not an area chosen from the
    // selection.
    QVERIFY(document.OnCommand(Cmd::kAddSelectionToArea));
    QVERIFY(document.IsModified());
    QVERIFY(model.GetArea(1)->GetMembers().contains(QStringLiteral("r2")));
}

// Yes saves and closes, No closes without saving, Cancel keeps the document open and unsaved.
void TestTemplateDoc::savePromptOnClose_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("bClosed");
    QTest::addColumn<bool>("bSaved");

    QTest::newRow("yes") << int(MessageAnswer::Yes) << true << true;
    QTest::newRow("no") << int(MessageAnswer::No) << true << false;
    QTest::newRow("cancel") << int(MessageAnswer::Cancel) << false << false;
}

void TestTemplateDoc::savePromptOnClose()
{
    QFETCH(int, answer);
    QFETCH(bool, bClosed);
    QFETCH(bool, bSaved);

    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    // A QPointer, because closing deletes the document; isNull afterwards tells whether it went.
    QPointer<CTintoveraTemplateDoc> pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    pDocument->GetModel()->SetName(QStringLiteral("Changed"));
    pDocument->SetModifiedFlag(true);
    prompter.m_answers = { MessageAnswer(answer) };

    QMdiSubWindow* pFrame = fixture.area.subWindowList().first();
    // close() returns false when the save prompt's answer refuses the close.
    QCOMPARE(pFrame->close(), bClosed);
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText,
             QStringLiteral("Save changes to %1?").arg(QFileInfo(strPath).canonicalFilePath()));
    QCOMPARE(prompter.m_messages.first().buttons, MessageButtons::YesNoCancel);
    // Lets pending deletions run so that the QPointer and the manager's list reflect the outcome.
    FlushDeletes();
    QCOMPARE(pDocument.isNull(), bClosed);
    QCOMPARE(fixture.manager.GetDocuments().size(), bClosed ? 0 : 1);
    QCOMPARE(fixture.area.subWindowList().size(), bClosed ? 0 : 1);
    // The file on disk holds the changed name only when Yes was answered.
    QCOMPARE(ReadBack(strPath).model.GetName(), bSaved ? QStringLiteral("Changed") : QStringLiteral("Rose window"));
}

void TestTemplateDoc::closingKeepsADocumentThatWasNotSaved_data()
{
    QTest::addColumn<bool>("bUntitled");
    QTest::newRow("its folder removed") << false;
    QTest::newRow("untitled, name picker cancelled") << true;
}

void TestTemplateDoc::closingKeepsADocumentThatWasNotSaved()
{
    QFETCH(bool, bUntitled);
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strFolder = fixture.Path(QStringLiteral("work"));
    const QString strPath = fixture.Write(QStringLiteral("work/Rose.ctp"), PackedFile(RichBody()));
    QPointer<CModelDocument> pDocument;
    if (bUntitled) {
        // The template is looked up by the .ctp path; the callback prepares the new document and
        // keeps it only when LoadBytes succeeds.
        pDocument = qobject_cast<CModelDocument*>(
            fixture.manager.OpenNewDocument(fixture.manager.FindDocTemplate(strPath), [](CDocument* pNew) {
                pNew->SetTitle(QStringLiteral("Template1"));
                return LoadBytes(*pNew->GetModel(), RichBody()) >= 0;
            }));
    } else {
        pDocument = fixture.Open(strPath);
    }
    QVERIFY(pDocument != nullptr);
    pDocument->GetModel()->SetName(QStringLiteral("Changed"));
    pDocument->SetModifiedFlag(true);
    // With its folder gone, a save to the opened path can only fail.
    if (!bUntitled)
        QVERIFY(QDir(strFolder).removeRecursively());

    // "Yes" to the save prompt, then the picker cancelled or the save failing.
    CModalAnswerer answers;
    if (bUntitled)
        answers.Add(CancelPicker());
    prompter.m_answers = { MessageAnswer::Yes };
    QMdiSubWindow* pFrame = fixture.area.subWindowList().first();
    // Yes was answered, but since no save happened the close is refused and the window stays.
    QVERIFY(!pFrame->close());
    QCOMPARE(answers.ModalsSeen(), bUntitled ? 1 : 0);
    QVERIFY(prompter.m_messages.first().strText.startsWith(QStringLiteral("Save changes to ")));
    // A failed save is told; a cancelled picker was the user's own answer.
    QCOMPARE(prompter.m_messages.size(), bUntitled ? 1 : 2);
    FlushDeletes();
    QVERIFY(!pDocument.isNull());
    QCOMPARE(fixture.manager.GetDocuments(), QList<CDocument*> { pDocument.data() });
    QCOMPARE(fixture.area.subWindowList(), QList<QMdiSubWindow*> { pFrame });
    QVERIFY(pDocument->IsModified());
    QCOMPARE(pDocument->GetModel()->GetName(), QStringLiteral("Changed"));
    QCOMPARE(pDocument->GetModel()->GetRegionCount(), 3);

    // Once the save can happen, the same close saves and closes.
    QVERIFY(QDir().mkpath(strFolder));
    if (bUntitled)
        answers.Add(SaveAsName(QStringLiteral("Rose")));
    prompter.m_answers = { MessageAnswer::Yes };
    QVERIFY(pFrame->close());
    FlushDeletes();
    QVERIFY(pDocument.isNull());
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    const QString strSaved = bUntitled ? fixture.Path(QStringLiteral("templates/Rose.ctp")) : strPath;
    QCOMPARE(ReadBack(strSaved).model.GetName(), QStringLiteral("Changed"));
}

void TestTemplateDoc::importDrawing_data()
{
    // An empty name means the path points at a file that was never written.
    QTest::addColumn<QString>("strName"); // empty: no file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QSize>>("sizes"); // the answers to the size question; none cancels
    QTest::addColumn<bool>("bImported");
    // The start of each message in order ("%1": the file's path); '?' after
    // one means it came after the size question.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("nSizeQuestions");

    const QByteArray square = kLineDxf;
    QByteArray cut =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nsq\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nENDBLK\n0\nBLOCK\n2\nh\n10\n0\n20\n0\n0\nINSERT\n2\nh\n70\n1000\n71\n1000\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nsq\n10\n0\n20\n0\n0\nINSERT\n2\nh\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
    // "%1" is filled with the file's path in native separators before the message is compared.
    const QString strCannotRead = QStringLiteral("The drawing \"%1\" cannot be read.");
    QTest::newRow("imported") << QStringLiteral("d.dxf") << square << QList<QSize> { QSize(100, 80) } << true
                              << QStringList() << 1;
    QTest::newRow("size question cancelled")
        << QStringLiteral("d.dxf") << square << QList<QSize>() << false << QStringList() << 1;
    QTest::newRow("no lines") << QStringLiteral("d.dxf") << QByteArray() << QList<QSize> { QSize(100, 80) } << false
                              << QStringList { QStringLiteral("The drawing holds no lines to import.") } << 0;
    QTest::newRow("missing file") << QString() << QByteArray() << QList<QSize> { QSize(100, 80) } << false
                                  << QStringList { strCannotRead } << 0;
    QTest::newRow("no metafile") << QStringLiteral("d.emf")
                                 << QByteArray("plain text, long enough to look like a metafile")
                                 << QList<QSize> { QSize(100, 80) } << false << QStringList { strCannotRead } << 0;
    QTest::newRow("broken SVG") << QStringLiteral("d.svg")
                                << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><g>")
                                << QList<QSize> { QSize(100, 80) } << false
                                << QStringList { strCannotRead + QStringLiteral("\nNot well-formed XML") } << 0;
    // A width of INT_MAX makes the answered size unusable; its message comes after the size
    // question, hence the '?' entry.
    QTest::newRow("too large") << QStringLiteral("d.dxf") << square << QList<QSize> { QSize(2147483647, 10) } << false
                               << QStringList { QStringLiteral("?") } << 1;
    // The message about the blocks comes before the size question, and the import still succeeds
    // once a size is given.
    QTest::newRow("cut drawing: told, then the size")
        << QStringLiteral("cut.dxf") << cut << QList<QSize> { QSize(100, 80) } << true
        << QStringList { QStringLiteral("The drawing's blocks place more than") } << 1;
}

void TestTemplateDoc::importDrawing()
{
    QFETCH(QString, strName);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QSize>, sizes);
    QFETCH(bool, bImported);
    QFETCH(QStringList, messages);
    QFETCH(int, nSizeQuestions);
    const QTemporaryDir dir;
    const QString strPath =
        strName.isEmpty() ? dir.filePath(QStringLiteral("missing.dxf")) : WriteFile(dir.filePath(strName), bytes);
    CScriptedPrompter prompter;
    prompter.m_sizes = sizes;
    QStringList told;
    // Runs on each message; a '?' prefix marks messages shown after the size question, so the
    // expected list checks their order too.
    prompter.m_onMessage = [&] {
        told.append(prompter.m_nSizeQuestions > 0 ? QStringLiteral("?") + prompter.m_messages.last().strText
                                                  : prompter.m_messages.last().strText);
    };
    CTintoveraTemplateDoc document;
    QCOMPARE(document.ImportDrawing(strPath), bImported);
    QCOMPARE(prompter.m_nSizeQuestions, nSizeQuestions);
    QCOMPARE(told.size(), messages.size());
    // Only the start of each message is pinned, so text the import appends after it does not
    // matter.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString strExpected = messages.at(i).contains(QLatin1String("%1"))
                                        ? messages.at(i).arg(QDir::toNativeSeparators(strPath))
                                        : messages.at(i);
        QVERIFY2(told.at(i).startsWith(strExpected), qPrintable(told.at(i)));
    }
    CTemplateModel* pModel = document.GetModel();
    QCOMPARE(pModel->GetOutlineCount() > 0, bImported);
    QCOMPARE(pModel->GetMask().IsNull(), !bImported);
    if (bImported) {
        // The answer of 100 x 80 gives a model of 120 x 100, 20 more in each direction.
        QCOMPARE(pModel->GetWidth(), 120);
        QCOMPARE(pModel->GetHeight(), 100);
    } else {
        // A failed import leaves the model empty: no outlines, a null mask and zero width.
        QCOMPARE(pModel->GetWidth(), 0);
    }
}

void TestTemplateDoc::areaNameProposalsCountOpenings()
{
    CScriptedPrompter prompter;
    CTintoveraTemplateDoc document;
    CTemplateModel& model = *document.GetModel();
    QVERIFY(LoadBytes(model, RichBody()) >= 0);
    // With nothing selected no name question is asked, so no proposal is recorded and no area is
    // made.
    document.OnCreateAreaFromSelection(); // nothing selected: no question
    QVERIFY(prompter.m_areaNameProposals.isEmpty());
    QCOMPARE(model.GetAreaCount(), 2);

    model.ToggleRegionAt(1, 1);
    // Each cancelled question still uses up a proposal number, so the tenth opening proposes the
    // tenth number.
    for (int i = 0; i < 9; ++i)
        document.OnCreateAreaFromSelection(); // cancelled every time
    prompter.m_areaNames = { QStringLiteral("Tenth") };
    document.OnCreateAreaFromSelection();
    // The counter is process-wide: it goes on from wherever earlier tests left it
    // (1 in a fresh process), numbers below 10 padded to two places.
    QCOMPARE(prompter.m_areaNameProposals.size(), 10);
    // mid(4) drops "Area" and trimmed drops the padding space: "Area 7" gives 7, "Area12" gives
    // 12.
    const int nFirst = prompter.m_areaNameProposals.first().mid(4).trimmed().toInt();
    QVERIFY(nFirst >= 1);
    for (int i = 0; i < 10; ++i) {
        const int n = nFirst + i;
        QCOMPARE(prompter.m_areaNameProposals.at(i),
                 (n < 10 ? QStringLiteral("Area ") : QStringLiteral("Area")) + QString::number(n));
    }
    QCOMPARE(model.GetAreaCount(), 3);
    QCOMPARE(model.GetArea(2)->GetName(), QStringLiteral("Tenth"));
}

void TestTemplateDoc::cancelledOpenLeavesNoDocument_data()
{
    QTest::addColumn<bool>("bByButton");
    QTest::newRow("cancelled from a step") << false;
    QTest::newRow("Cancel in the progress window") << true;
}

void TestTemplateDoc::cancelledOpenLeavesNoDocument()
{
    QFETCH(bool, bByButton);
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    {
        CJobStopper stopper(bByButton);
        // The stopped open returns no document; only a button stop counts one click.
        QCOMPARE(fixture.Open(strPath), nullptr);
        QCOMPARE(stopper.m_nClicks, bByButton ? 1 : 0);
    }
    // Nothing is said, nothing is left.
    QVERIFY(prompter.m_messages.isEmpty());
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    QVERIFY(fixture.area.subWindowList().isEmpty());
    QVERIFY(fixture.recent.Entries().isEmpty());

    // The same file opens once nothing stops it.
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    QCOMPARE(pDocument->GetModel()->GetName(), QStringLiteral("Rose window"));
    QCOMPARE(pDocument->GetModel()->GetRegionCount(), 3);
}

void TestTemplateDoc::cancelledSaveKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("bByButton");
    QTest::newRow("cancelled from a step") << false;
    QTest::newRow("Cancel in the progress window") << true;
}

void TestTemplateDoc::cancelledSaveKeepsTheOldFile()
{
    QFETCH(bool, bByButton);
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    const QByteArray original = DocFixture::Read(strPath);
    const QStringList filesBefore = FolderFiles(fixture.dir.path());
    CTintoveraTemplateDoc* pDocument = fixture.Open(strPath);
    QVERIFY(pDocument != nullptr);
    pDocument->GetModel()->SetName(QStringLiteral("Changed"));
    pDocument->SetModifiedFlag(true);
    {
        CJobStopper stopper(bByButton);
        // The command counts as handled even though the save inside it was cancelled.
        QVERIFY(pDocument->OnCommand(Cmd::kSave));
        QCOMPARE(stopper.m_nClicks, bByButton ? 1 : 0);
        // Closing with Yes saves, and a save cancelled there keeps the document.
        QVERIFY(!pDocument->SaveModified());
        // Only the save prompt was shown: a cancelled save reports nothing.
        QCOMPARE(prompter.m_messages.size(), 1);
        QVERIFY(prompter.m_messages.first().strText.startsWith(QStringLiteral("Save changes to")));
    }
    // The old file is whole, no temporary file is left, the document stays modified.
    QCOMPARE(DocFixture::Read(strPath), original);
    QCOMPARE(FolderFiles(fixture.dir.path()), filesBefore);
    QVERIFY(pDocument->IsModified());
    QCOMPARE(fixture.manager.GetDocuments().size(), 1);
    QCOMPARE(pDocument->GetModel()->GetName(), QStringLiteral("Changed"));

    // Saved whole once nothing stops it.
    QVERIFY(pDocument->OnCommand(Cmd::kSave));
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(ReadBack(strPath).model.GetName(), QStringLiteral("Changed"));
    // The successful save adds no message either.
    QCOMPARE(prompter.m_messages.size(), 1);
}

void TestTemplateDoc::sizeQuestionGetsTheDrawingsProportions_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<double>("ratio"); // width / height of the drawing's extent
    // Each drawing is a single line from the origin to the given end point, so its extent is width
    // x by height y and the expected ratio is x / y, as in "tall" with 1 / 3.
    const auto line = [](const char* pszEndX, const char* pszEndY) {
        return QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n") + pszEndX + "\n21\n" + pszEndY
               + "\n0\nENDSEC\n0\nEOF\n";
    };
    QTest::newRow("wide") << line("4", "1") << 4.0;
    QTest::newRow("tall") << line("1", "3") << 1.0 / 3;
    QTest::newRow("square") << line("2.5", "2.5") << 1.0;
}

void TestTemplateDoc::sizeQuestionGetsTheDrawingsProportions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(double, ratio);
    const QTemporaryDir dir;
    CScriptedPrompter prompter;
    prompter.m_sizes = { QSize(100, 80) };
    CTintoveraTemplateDoc document;
    QVERIFY(document.ImportDrawing(WriteFile(dir.filePath(QStringLiteral("d.dxf")), bytes)));
    QCOMPARE(prompter.m_drawingSizes.size(), 1);
    const QSizeF drawing = prompter.m_drawingSizes.first();
    QVERIFY(!drawing.isEmpty());
    // Only the ratio is compared, within 1e-6, so whatever scale the import gives the extent does
    // not matter; the message shows both sides on failure.
    QVERIFY2(std::abs(drawing.width() / drawing.height() - ratio) < 1e-6,
             qPrintable(QStringLiteral("%1 x %2").arg(drawing.width()).arg(drawing.height())));
}

void TestTemplateDoc::cancelledImportLeavesNoDocument_data()
{
    QTest::addColumn<bool>("bByButton");
    QTest::newRow("cancelled from a step") << false;
    QTest::newRow("Cancel in the progress window") << true;
}

void TestTemplateDoc::cancelledImportLeavesNoDocument()
{
    QFETCH(bool, bByButton);
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strDrawing = fixture.Write(QStringLiteral("d.dxf"), kLineDxf);
    // The name only picks the template by its extension; no such file is written.
    CDocTemplate* pTemplate = fixture.manager.FindDocTemplate(QStringLiteral("t.ctp"));
    QVERIFY(pTemplate != nullptr);
    // Runs as the new document's set-up, so a failed or stopped import leaves the manager with
    // nothing.
    const auto import = [&strDrawing](CDocument* pDocument) {
        return static_cast<CTintoveraTemplateDoc*>(pDocument)->ImportDrawing(strDrawing);
    };
    // The size question comes before the first outline, so it is asked once even in the stopped
    // import.
    prompter.m_sizes = { QSize(100, 80) };
    {
        // Stopped at the first outline, after the size question.
        CJobStopper stopper(bByButton);
        QCOMPARE(fixture.manager.OpenNewDocument(pTemplate, import), nullptr);
        QCOMPARE(stopper.m_nClicks, bByButton ? 1 : 0);
    }
    QCOMPARE(prompter.m_nSizeQuestions, 1);
    // Nothing is said, nothing is left, no progress window stays.
    QVERIFY(prompter.m_messages.isEmpty());
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    QVERIFY(fixture.area.subWindowList().isEmpty());
    // A progress window may still exist after the stop but must no longer be visible.
    for (QWidget* pWindow : QApplication::topLevelWidgets())
        QVERIFY(qobject_cast<CProgressDialog*>(pWindow) == nullptr || !pWindow->isVisible());

    // The same drawing comes in once nothing stops it.
    prompter.m_sizes = { QSize(100, 80) };
    CDocument* pDocument = fixture.manager.OpenNewDocument(pTemplate, import);
    QVERIFY(pDocument != nullptr);
    QCOMPARE(pDocument->GetModel()->GetOutlineCount(), 1);
    // The same size answer gives the same 120 width as in importDrawing.
    QCOMPARE(pDocument->GetModel()->GetWidth(), 120);
    QVERIFY(prompter.m_messages.isEmpty());
}

void TestTemplateDoc::windowPaintsDuringTheImport()
{
    CScriptedPrompter prompter;
    prompter.m_sizes = { QSize(100, 80) };
    const QTemporaryDir dir;
    const QString strDrawing = WriteFile(dir.filePath(QStringLiteral("d.dxf")), kLineDxf);
    CPaintProbe probe;
    probe.resize(50, 50);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    QTimer repaint;
    // Asks for a repaint every 5 ms, so new paints keep arriving as long as the GUI thread
    // processes events.
    QObject::connect(&repaint, &QTimer::timeout, &probe, [&probe] { probe.update(); });
    repaint.start(5);

    // The import waits at its first outline until the probe has painted
    // twice since: the window's thread must go on meanwhile.
    std::atomic<bool> bPaintedMeanwhile { false };
    // This observer hooks worker jobs, where CJobStopper hooks file jobs; the import's steps reach
    // it on the worker thread.
    CWorkerJob::SetStepObserver([&](CWorkControl&, const QString&, qint64 nDone, qint64) {
        if (nDone == 0)
            return;
        // Read through the atomic on the worker thread while the GUI thread keeps incrementing it.
        const int nBefore = probe.m_nPaints;
        // A bound only against a test that would otherwise hang.
        const QDeadlineTimer deadline(20000);
        while (probe.m_nPaints < nBefore + 2 && !deadline.hasExpired())
            QThread::msleep(1);
        // Stored for the check on the GUI thread after the import returns; a deadline expiry
        // leaves it false.
        bPaintedMeanwhile = probe.m_nPaints >= nBefore + 2;
    });
    CTintoveraTemplateDoc document;
    const bool bImported = document.ImportDrawing(strDrawing);
    // Cleared before any QVERIFY can return early, because the observer captures locals by
    // reference that would outlive the test otherwise.
    CWorkerJob::SetStepObserver(nullptr);
    QVERIFY(bImported);
    QVERIFY(bPaintedMeanwhile);
    QCOMPARE(document.GetModel()->GetOutlineCount(), 1);
}

// QTEST_MAIN creates the QApplication that the widgets, timers and progress windows need.
QTEST_MAIN(TestTemplateDoc)
#include "tst_templatedoc.moc"
