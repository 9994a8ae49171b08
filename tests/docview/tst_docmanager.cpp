/*
 * Drives the document manager through a fixture holding an MDI area and a recent-file list, with a
 * scripted prompter that records each message and answers from its queue in order. The tests open
 * files, refuse paths of no registered type, add and close extra windows of one document, close
 * documents on request and all at exit, and check the wording of the save prompt. Windows and
 * documents are counted only after FlushDeletes, and files are read back to tell which documents
 * were saved.
 */
#include "DocTestSupport.h"
#include "ScriptedPrompter.h"

#include <QPointer>
#include <QTest>

namespace {

// Titles of the area's sub-windows, in the area's list order.
QStringList FrameTitles(const QMdiArea& area)
{
    QStringList titles;
    for (const QMdiSubWindow* pFrame : area.subWindowList())
        titles.append(pFrame->windowTitle());
    return titles;
}

} // namespace

class TestDocManager : public QObject {
    Q_OBJECT

private slots:
    void openingAnOpenFileActivatesIt();
    void pathsWithoutADocumentTypeAreRefused_data();
    void pathsWithoutADocumentTypeAreRefused();
    void newWindowShowsTheSameDocument();
    void closeAsksOnceAndClosesEveryWindow();
    void modelFollowsTheRemainingView();
    void closeAllAtExit_data();
    void closeAllAtExit();
    void promptNamesTitleWithoutPath();
};

void TestDocManager::openingAnOpenFileActivatesIt()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strRose = fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody()));
    // The upper-case extension still opens, so the extension is matched without regard to case.
    const QString strIris = fixture.Write(QStringLiteral("Iris.CTP"), PackedFile(RichBody()));
    CDocument* pRose = fixture.manager.OpenDocumentFile(strRose);
    CDocument* pIris = fixture.manager.OpenDocumentFile(strIris);
    QVERIFY(pRose != nullptr && pIris != nullptr && pRose != pIris);
    QCOMPARE(fixture.manager.GetActiveDocument(), pIris);
    // Another spelling of the same file finds the open document.
    const QString strOtherSpelling = fixture.dir.path() + QStringLiteral("/./templates/../Rose.ctp");
    // The path with "." and "templates/.." steps names Rose.ctp again; the manager returns the
    // document already open and activates it rather than opening a third.
    QCOMPARE(fixture.manager.OpenDocumentFile(strOtherSpelling), pRose);
    QCOMPARE(fixture.manager.GetActiveDocument(), pRose);
    QCOMPARE(fixture.manager.GetDocuments().size(), 2);
    QCOMPARE(fixture.area.subWindowList().size(), 2);
    QVERIFY(prompter.m_messages.isEmpty());
    // Two entries only: the open under another spelling adds none, and the list holds Iris before
    // Rose.
    QCOMPARE(fixture.recent.Entries(), (QStringList { strIris, strRose }));
}

void TestDocManager::pathsWithoutADocumentTypeAreRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");
    // Neither extension is registered in this fixture; both give the same reason in one message,
    // and nothing is opened or added to the recent files.
    QTest::newRow("type not registered") << "Harbour.clr"
                                         << "it is not a document of this program.";
    QTest::newRow("picture") << "Harbour.png"
                             << "it is not a document of this program.";
}

void TestDocManager::pathsWithoutADocumentTypeAreRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    CScriptedPrompter prompter;
    DocFixture fixture;
    const QString strPath = fixture.Write(fileName, PackedFile(RichBody()));
    QVERIFY(fixture.manager.OpenDocumentFile(strPath) == nullptr);
    QCOMPARE(prompter.m_messages.size(), 1);
    QCOMPARE(prompter.m_messages.first().strText, QStringLiteral("Cannot open \"%1\": %2").arg(strPath, message));
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
    QVERIFY(fixture.recent.Entries().isEmpty());
}

void TestDocManager::newWindowShowsTheSameDocument()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.Open(fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody())));
    QVERIFY(pDocument != nullptr);
    QMdiSubWindow* pSecond = fixture.manager.CreateNewWindow(pDocument);
    QVERIFY(pSecond != nullptr);
    QCOMPARE(pDocument->GetViews().size(), 2);
    QCOMPARE(fixture.area.activeSubWindow(), pSecond);
    QCOMPARE(fixture.manager.GetActiveDocument(), pDocument);
    QVERIFY(pDocument->GetViews().at(1) != pDocument->GetViews().at(0));
    // With two windows each title carries the window's number after a colon.
    QCOMPARE(FrameTitles(fixture.area), (QStringList { "Rose.ctp:1", "Rose.ctp:2" }));

    // Closing one of two windows asks nothing, even when modified.
    pDocument->SetModifiedFlag(true);
    // close() succeeds without a prompt because another window still shows the document.
    QVERIFY(pSecond->close());
    FlushDeletes();
    QVERIFY(prompter.m_messages.isEmpty());
    QCOMPARE(pDocument->GetViews().size(), 1);
    // The one left is marked as not saved.
    QCOMPARE(FrameTitles(fixture.area), QStringList { "Rose.ctp*" });
    // Back to one window, the title loses its number; the document stays open.
    QCOMPARE(fixture.manager.GetDocuments().size(), 1);
}

void TestDocManager::closeAsksOnceAndClosesEveryWindow()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    QPointer<CTintoveraTemplateDoc> pDocument =
        fixture.Open(fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody())));
    QVERIFY(pDocument != nullptr);
    fixture.manager.CreateNewWindow(pDocument);
    pDocument->SetModifiedFlag(true);

    // Cancel keeps both windows; the second call, answered No, closes both after a single prompt,
    // so the count is two, one per call and not one per window.
    prompter.m_answers = { MessageAnswer::Cancel };
    pDocument->OnFileClose();
    QCOMPARE(fixture.area.subWindowList().size(), 2);

    prompter.m_answers = { MessageAnswer::No };
    pDocument->OnFileClose();
    QCOMPARE(prompter.m_messages.size(), 2);
    FlushDeletes();
    QVERIFY(fixture.area.subWindowList().isEmpty());
    // The QPointer is cleared when the document is deleted, which shows that closing its last
    // window deleted it.
    QVERIFY(pDocument.isNull());
    QVERIFY(fixture.manager.GetDocuments().isEmpty());
}

void TestDocManager::modelFollowsTheRemainingView()
{
    CScriptedPrompter prompter;
    DocFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.Open(fixture.Write(QStringLiteral("Rose.ctp"), PackedFile(RichBody())));
    QVERIFY(pDocument != nullptr);
    QMdiSubWindow* pFirst = fixture.area.subWindowList().first();
    QMdiSubWindow* pSecond = fixture.manager.CreateNewWindow(pDocument);
    // The model points at the first window's view; once that window closes it must point at the
    // view that is left.
    QCOMPARE(pDocument->GetModel()->GetView(), dynamic_cast<IViewPort*>(pFirst->widget()));
    QVERIFY(pFirst->close());
    FlushDeletes();
    QCOMPARE(pDocument->GetModel()->GetView(), dynamic_cast<IViewPort*>(pSecond->widget()));
}

void TestDocManager::closeAllAtExit_data()
{
    QTest::addColumn<QList<MessageAnswer>>("answers");
    QTest::addColumn<bool>("bClosed");
    QTest::addColumn<QStringList>("saved");

    // Prompts come for Rose and then Iris, in the order opened; Yes saves that document and No
    // leaves its file as written.
    QTest::newRow("yes, no") << QList<MessageAnswer> { MessageAnswer::Yes, MessageAnswer::No } << true
                             << QStringList { "Rose.ctp" };
    QTest::newRow("no, yes") << QList<MessageAnswer> { MessageAnswer::No, MessageAnswer::Yes } << true
                             << QStringList { "Iris.ctp" };
    // Cancel stops the exit at once: the second document is not asked.
    QTest::newRow("cancel") << QList<MessageAnswer> { MessageAnswer::Cancel } << false << QStringList();
    // Cancel after Yes stops the exit with all three documents open, yet Rose stays saved.
    QTest::newRow("yes, cancel") << QList<MessageAnswer> { MessageAnswer::Yes, MessageAnswer::Cancel } << false
                                 << QStringList { "Rose.ctp" };
}

void TestDocManager::closeAllAtExit()
{
    QFETCH(QList<MessageAnswer>, answers);
    QFETCH(bool, bClosed);
    QFETCH(QStringList, saved);

    CScriptedPrompter prompter;
    DocFixture fixture;
    // A third document, unmodified, is never asked about.
    const QStringList names { "Rose.ctp", "Iris.ctp", "Tulip.ctp" };
    // Each document is opened from its own freshly written file, so every file starts with the
    // same name read back below.
    for (const QString& strName : names) {
        CTintoveraTemplateDoc* pDocument = fixture.Open(fixture.Write(strName, PackedFile(RichBody())));
        QVERIFY(pDocument != nullptr);
        if (strName != QLatin1String("Tulip.ctp")) {
            pDocument->GetModel()->SetName(QStringLiteral("Changed"));
            pDocument->SetModifiedFlag(true);
        }
    }
    prompter.m_answers = answers;
    // One prompt per modified document reached, up to and including a Cancel.
    QCOMPARE(fixture.manager.CloseAllDocuments(), bClosed);
    QCOMPARE(prompter.m_messages.size(), answers.size());
    FlushDeletes();
    QCOMPARE(fixture.manager.GetDocuments().size(), bClosed ? 0 : 3);
    QCOMPARE(fixture.area.subWindowList().size(), bClosed ? 0 : 3);
    for (const QString& strName : names) {
        CTemplateModel model;
        QVERIFY(model.LoadFile(fixture.Path(strName)));
        // A saved file reads back with the changed name; every other file still has the name it
        // was written with.
        QCOMPARE(model.GetName(), saved.contains(strName) ? QStringLiteral("Changed") : QStringLiteral("Rose window"));
    }
}

void TestDocManager::promptNamesTitleWithoutPath()
{
    CScriptedPrompter prompter;
    CTintoveraTemplateDoc document;
    document.SetModifiedFlag(true);
    prompter.m_answers = { MessageAnswer::No, MessageAnswer::No };
    // A document with neither path nor title is called Untitled in the prompt; answered No,
    // SaveModified returns true both times.
    QVERIFY(document.SaveModified());
    document.SetTitle(QStringLiteral("Template3"));
    QVERIFY(document.SaveModified());
    QCOMPARE(prompter.m_messages.at(0).strText, QStringLiteral("Save changes to Untitled?"));
    QCOMPARE(prompter.m_messages.at(1).strText, QStringLiteral("Save changes to Template3?"));
}

QTEST_MAIN(TestDocManager)
#include "tst_docmanager.moc"
