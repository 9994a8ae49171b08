/*
 * Drives CFolderTree as a drop target by sending synthetic drag enter, move, leave and drop events
 * straight to its viewport, and checks CNameInputDlg's fields and answers. TreeFixture shows a
 * small tree, places the cursor at an item's centre or below all rows, and records whether enter
 * and drop were accepted and which action the drop chose. The tree tracks one drop item and marks
 * it with a column-0 background brush. It clears that mark on leave, on drop and when the item is
 * deleted. It emits FilesDropped once per drop of local files, with the item under the cursor or
 * null. The dialog tests answer the modal loop from a zero-delay timer.
 */
#include "catalog/FileDragData.h"
#include "catalog/FolderTree.h"
#include "catalog/NameInputDlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Returns the first push button whose text matches exactly, mnemonic ampersand included, or
// nullptr when none does.
QPushButton* Button(QWidget* pDialog, const QString& strText)
{
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
        if (pButton->text() == strText)
            return pButton;
    return nullptr;
}

// The events only borrow the mime data, so the unique_ptr keeps it alive for the whole test.
std::unique_ptr<QMimeData> FileData(const QStringList& strPaths)
{
    auto pData = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& strPath : strPaths)
        urls.append(QUrl::fromLocalFile(strPath));
    pData->setUrls(urls);
    return pData;
}

// A shown tree of three top-level folders, "b" with one child.
struct TreeFixture {
    // B is expanded so Child gets a visible rect, and the tree is shown so visualItemRect gives
    // real geometry. A is made current so tests can check that a drop highlight leaves the
    // selection where it was. The items belong to the tree.
    TreeFixture()
    {
        pA = new QTreeWidgetItem(&tree, { QStringLiteral("A") });
        pB = new QTreeWidgetItem(&tree, { QStringLiteral("B") });
        pC = new QTreeWidgetItem(&tree, { QStringLiteral("C") });
        pChild = new QTreeWidgetItem(pB, { QStringLiteral("Child") });
        pB->setExpanded(true);
        tree.resize(200, 300);
        tree.show();
        tree.setCurrentItem(pA);
    }

    // The item's centre in viewport coordinates, which is where the events are sent.
    QPoint At(QTreeWidgetItem* pItem) const { return tree.visualItemRect(pItem).center(); }
    // Well below the last row.
    QPoint Below() const { return { 20, tree.viewport()->height() - 5 }; }

    // Records whether the tree took the drag; the tests expect a refusal for web links and plain
    // text.
    void Enter(const QMimeData* pData, const QPoint& pos, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDragEnterEvent event(pos, actions, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
        bEnterAccepted = event.isAccepted();
    }
    void Move(const QMimeData* pData, const QPoint& pos, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDragMoveEvent event(pos, actions, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
    }
    void Leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(tree.viewport(), &event);
    }
    // Records acceptance and the action the tree chose, for the action checks below.
    void Drop(const QMimeData* pData, const QPoint& pos, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QDropEvent event(pos, actions, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
        bDropAccepted = event.isAccepted();
        dropAction = event.dropAction();
    }

    CFolderTree tree;
    QTreeWidgetItem* pA;
    QTreeWidgetItem* pB;
    QTreeWidgetItem* pC;
    QTreeWidgetItem* pChild;
    bool bEnterAccepted = false;
    bool bDropAccepted = false;
    // Stays IgnoreAction until a drop has been delivered.
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

} // namespace

class TestFolderTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropHighlightFollowsTheDrag();
    void dropHighlightLeavesTheSelectionAlone();
    void leaveRemovesTheHighlight();
    void dropReportsTheItemUnderTheCursor_data();
    void dropReportsTheItemUnderTheCursor();
    void dropWithoutFilesReportsNothing_data();
    void dropWithoutFilesReportsNothing();
    void itemDeletedDuringTheDragIsForgotten();

    void nameDialogShowsWhatTheCallerSet_data();
    void nameDialogShowsWhatTheCallerSet();
    void nameDialogAnswers_data();
    void nameDialogAnswers();
};

void TestFolderTree::dropHighlightFollowsTheDrag()
{
    TreeFixture f;
    const auto pData = FileData({ QStringLiteral("/tmp/x.jpg") });
    // No drop item exists before any drag has entered.
    QCOMPARE(f.tree.GetDropItem(), nullptr);
    f.Enter(pData.get(), f.At(f.pB));
    QVERIFY(f.bEnterAccepted);
    f.Move(pData.get(), f.At(f.pB));
    // The drop item is set by the move event; the enter before it only takes the data.
    QCOMPARE(f.tree.GetDropItem(), f.pB);
    QVERIFY(f.tree.IsDropHighlighted(f.pB));
    // The highlight is the item's column-0 background, so any brush other than NoBrush means it is
    // drawn.
    QVERIFY(f.pB->background(0).style() != Qt::NoBrush);

    f.Move(pData.get(), f.At(f.pChild));
    QCOMPARE(f.tree.GetDropItem(), f.pChild);
    QVERIFY(f.tree.IsDropHighlighted(f.pChild));
    QVERIFY(!f.tree.IsDropHighlighted(f.pB));
    // Moving on puts the old item's brush back to NoBrush, so only one item is ever highlighted.
    QCOMPARE(f.pB->background(0).style(), Qt::NoBrush);

    // Below the last row there is no item: the drop item becomes null and no item stays
    // highlighted.
    f.Move(pData.get(), f.Below());
    QCOMPARE(f.tree.GetDropItem(), nullptr);
    for (QTreeWidgetItem* pItem : { f.pA, f.pB, f.pC, f.pChild })
        QVERIFY(!f.tree.IsDropHighlighted(pItem));
}

void TestFolderTree::dropHighlightLeavesTheSelectionAlone()
{
    TreeFixture f;
    const auto pData = FileData({ QStringLiteral("/tmp/x.jpg") });
    f.Enter(pData.get(), f.At(f.pC));
    f.Move(pData.get(), f.At(f.pC));
    QCOMPARE(f.tree.GetDropItem(), f.pC);
    // The highlighted C never becomes current or selected; A stays both.
    QCOMPARE(f.tree.currentItem(), f.pA);
    QCOMPARE(f.tree.selectedItems(), QList<QTreeWidgetItem*> { f.pA });
}

void TestFolderTree::leaveRemovesTheHighlight()
{
    TreeFixture f;
    const auto pData = FileData({ QStringLiteral("/tmp/x.jpg") });
    f.Enter(pData.get(), f.At(f.pB));
    f.Move(pData.get(), f.At(f.pB));
    f.Leave();
    // Leaving clears the drop item and its brush, just as moving off it does.
    QCOMPARE(f.tree.GetDropItem(), nullptr);
    QVERIFY(!f.tree.IsDropHighlighted(f.pB));
    QCOMPARE(f.pB->background(0).style(), Qt::NoBrush);
}

void TestFolderTree::dropReportsTheItemUnderTheCursor_data()
{
    QTest::addColumn<QString>("where"); // an item's text, or empty for below the items
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("expectedAction");
    // In these rows, when the source offers both copy and move, the tree chooses move, over an
    // item or below all items. It chooses copy when that is all the source offers.
    const int nBoth = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("top-level item") << "C" << nBoth << int(Qt::MoveAction);
    QTest::newRow("child item") << "Child" << nBoth << int(Qt::MoveAction);
    // An empty text means the drop lands below the rows, where the reported item must be null.
    QTest::newRow("no item") << "" << nBoth << int(Qt::MoveAction);
    QTest::newRow("source offers copy only") << "A" << int(Qt::CopyAction) << int(Qt::CopyAction);
}

void TestFolderTree::dropReportsTheItemUnderTheCursor()
{
    QFETCH(QString, where);
    QFETCH(int, actions);
    QFETCH(int, expectedAction);
    TreeFixture f;
    const QList<QTreeWidgetItem*> found = f.tree.findItems(where, Qt::MatchExactly | Qt::MatchRecursive);
    // For the empty text the match list is ignored, so pTarget is null whatever findItems returns
    // for it.
    QTreeWidgetItem* pTarget = where.isEmpty() ? nullptr : found.value(0);
    const QPoint pos = pTarget != nullptr ? f.At(pTarget) : f.Below();

    const QStringList strFiles { QStringLiteral("/tmp/one.jpg"), QStringLiteral("/tmp/two.png") };
    // CFileDragData serves as the QMimeData of the events; the slot reads its paths back through
    // DroppedLocalFiles while the signal runs.
    CFileDragData data(strFiles);
    QStringList strReported;
    QTreeWidgetItem* pReported = nullptr;
    int nReports = 0;
    // Captures by reference, as every captured variable outlives the drop. The slot counts reports
    // and keeps the last item and paths.
    connect(&f.tree, &CFolderTree::FilesDropped, &f.tree, [&](QTreeWidgetItem* pItem, const QMimeData* pData) {
        ++nReports;
        pReported = pItem;
        strReported = DroppedLocalFiles(pData);
    });
    const auto dropActions = Qt::DropActions(actions);
    f.Enter(&data, pos, dropActions);
    f.Move(&data, pos, dropActions);
    f.Drop(&data, pos, dropActions);

    // Exactly one report per drop, carrying the item under the cursor and both paths in their
    // order.
    QCOMPARE(nReports, 1);
    QCOMPARE(pReported, pTarget);
    QCOMPARE(strReported, strFiles);
    QVERIFY(f.bDropAccepted);
    QCOMPARE(int(f.dropAction), expectedAction);
    // The drop ends the drag, so no drop item or highlight remains afterwards.
    QCOMPARE(f.tree.GetDropItem(), nullptr);
    if (pTarget != nullptr)
        QVERIFY(!f.tree.IsDropHighlighted(pTarget));
}

void TestFolderTree::dropWithoutFilesReportsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("web link") << "link";
    QTest::newRow("plain text") << "text";
}

void TestFolderTree::dropWithoutFilesReportsNothing()
{
    QFETCH(QString, kind);
    TreeFixture f;
    QMimeData data;
    // Neither row carries a local file URL: one has a web link, the other only text that looks
    // like a path.
    if (kind == QLatin1String("link"))
        data.setUrls({ QUrl(QStringLiteral("https://example.com/stone.jpg")) });
    else
        data.setText(QStringLiteral("/tmp/stone.jpg"));
    QSignalSpy spy(&f.tree, &CFolderTree::FilesDropped);
    f.Enter(&data, f.At(f.pB));
    // The enter is refused, and the move after it sets no drop item or highlight.
    QVERIFY(!f.bEnterAccepted);
    f.Move(&data, f.At(f.pB));
    QCOMPARE(f.tree.GetDropItem(), nullptr);
    QVERIFY(!f.tree.IsDropHighlighted(f.pB));
    f.Drop(&data, f.At(f.pB));
    // A drop of such data emits no signal and is not accepted.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!f.bDropAccepted);
}

void TestFolderTree::itemDeletedDuringTheDragIsForgotten()
{
    TreeFixture f;
    const auto pData = FileData({ QStringLiteral("/tmp/x.jpg") });
    f.Enter(pData.get(), f.At(f.pChild));
    f.Move(pData.get(), f.At(f.pChild));
    QCOMPARE(f.tree.GetDropItem(), f.pChild);
    // Deleting the drop item mid-drag makes GetDropItem return null instead of a pointer to the
    // deleted item.
    delete f.pChild;
    QCOMPARE(f.tree.GetDropItem(), nullptr);
    // The next move picks up a new drop item as usual.
    f.Move(pData.get(), f.At(f.pA));
    QCOMPARE(f.tree.GetDropItem(), f.pA);
}

void TestFolderTree::nameDialogShowsWhatTheCallerSet_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expectedTitle");
    QTest::newRow("caption given") << "Enter group name"
                                   << "Enter group name";
    // With an empty caption the title stays "Dialog".
    QTest::newRow("no caption") << ""
                                << "Dialog";
}

void TestFolderTree::nameDialogShowsWhatTheCallerSet()
{
    QFETCH(QString, caption);
    QFETCH(QString, expectedTitle);
    CNameInputDlg dialog;
    dialog.SetCaption(caption);
    dialog.SetLabel(QStringLiteral("Group name:"));
    dialog.SetText(QStringLiteral("Group3"));
    dialog.show();
    // The caption the caller set becomes the window title.
    QCOMPARE(dialog.windowTitle(), expectedTitle);
    QCOMPARE(dialog.Label()->text(), QStringLiteral("Group name:"));
    QCOMPARE(dialog.NameEdit()->text(), QStringLiteral("Group3"));
    // OK is the default button, which is why Return accepts in the answer test below.
    QVERIFY(Button(&dialog, QStringLiteral("&OK"))->isDefault());
    QVERIFY(Button(&dialog, QStringLiteral("&Cancel")) != nullptr);
}

void TestFolderTree::nameDialogAnswers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    // A null typed string means nothing is typed, so OK returns the proposal Folder1.
    QTest::newRow("OK keeps the proposal") << QString() << "&OK" << int(QDialog::Accepted) << "Folder1";
    QTest::newRow("OK takes the typed text") << "Kitchen Old"
                                             << "&OK" << int(QDialog::Accepted) << "Kitchen Old";
    // An empty button name means Return is pressed in the name field instead of a button being
    // clicked.
    QTest::newRow("Enter takes the typed text") << "Tiles"
                                                << "" << int(QDialog::Accepted) << "Tiles";
    // Cancel rejects, and GetText still returns the caller's text, not the typed one.
    QTest::newRow("Cancel keeps the caller's text") << "Tiles"
                                                    << "&Cancel" << int(QDialog::Rejected) << "Folder1";
}

void TestFolderTree::nameDialogAnswers()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(QString, text);
    CNameInputDlg dialog;
    dialog.SetText(QStringLiteral("Folder1"));
    // With a zero delay the lambda runs inside exec's event loop, when the dialog is already the
    // active modal widget. It types and answers there, and that lets exec return.
    QTimer::singleShot(0, &dialog, [&] {
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        if (!typed.isNull())
            dialog.NameEdit()->setText(typed);
        if (button.isEmpty())
            QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
        else
            QTest::mouseClick(Button(&dialog, button), Qt::LeftButton);
    });
    // exec returns the Accepted or Rejected code the row expects.
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.GetText(), text);
}

QTEST_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
