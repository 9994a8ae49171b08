/*
 * Exercises the template and mosavelle pickers and the texture groups dialog against a catalogue
 * that CatalogFixture builds on disk. The folder tree, the thumbnail browser, the name edit and
 * the buttons are driven as a user would drive them. CModalAnswerer answers each modal dialog the
 * pickers open, in the order the answers were added, and the outcome is read back from both the
 * widgets and the files. Buttons are found by their exact text, ampersand included, and drops are
 * simulated with synthetic drag events sent to the tree's viewport. The only state shared between
 * tests is g_pickerFolders, which init clears, and the pickers' proposal counters.
 */
#include "CatalogFixture.h"

#include "catalog/FileDragData.h"
#include "catalog/FolderTree.h"
#include "catalog/MosavellePicker.h"
#include "catalog/PreviewBrowser.h"
#include "catalog/TemplatePicker.h"
#include "catalog/TextureGroupsDlg.h"
#include "settings/PickerFolders.h"

#include "HelperChecks.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Any kind other than "mosavelle", "template" included, gives a template picker.
std::unique_ptr<CCatalogPicker> MakePicker(const QString& strKind)
{
    if (strKind == QLatin1String("mosavelle"))
        return std::make_unique<CMosavellePicker>();
    return std::make_unique<CTemplatePicker>();
}

// Matches the whole text including the mnemonic ampersand, and returns the first matching
// descendant or null when no button has that text.
QPushButton* Button(QWidget* pDialog, const QString& strText)
{
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
        if (pButton->text() == strText)
            return pButton;
    return nullptr;
}

// Fails through HELPER_VERIFY2, naming the text, when no button matches; callers wrap the call in
// QVERIFY, and nodiscard keeps the result from being ignored.
[[nodiscard]] bool Click(QWidget* pDialog, const QString& strText)
{
    QPushButton* pButton = Button(pDialog, strText);
    HELPER_VERIFY2(pButton != nullptr, qPrintable(strText));
    QTest::mouseClick(pButton, Qt::LeftButton);
    return true;
}

// Sends enter, move and drop, in that order and at one point, to the tree's viewport, as a real
// drag would.
void Drop(CFolderTree* pTree, QTreeWidgetItem* pOver, const QMimeData* pData)
{
    // With no item given, a point 10 px from the left and 5 px above the viewport's bottom is
    // used; the "over no item" row expects it to hit no item.
    const QPoint pos =
        pOver != nullptr ? pTree->visualItemRect(pOver).center() : QPoint(10, pTree->viewport()->height() - 5);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTree->viewport(), &enter);
    QDragMoveEvent move(pos, actions, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTree->viewport(), &move);
    QDropEvent drop(QPointF(pos), actions, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTree->viewport(), &drop);
}

} // namespace

// Each test builds its own CatalogFixture, so files never carry over from one test to the next.
class TestCataloguePickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // First: it sees the counters as the program starts.
    void proposalCountersCountIndependently();
    void lookOfTheModes_data();
    void lookOfTheModes();
    void expandButtonsOnlyWhereThereAreSubfolders();
    void collapseAndExpandReadsTheDiskAgain();
    void realLetterCaseBehindShownNames();
    void extensionMaskIsCaseSensitive();
    void newFolderGoesIntoTheSelectedFolder();
    void refusedFolderNames_data();
    void refusedFolderNames();
    void deleteFolder_data();
    void deleteFolder();
    void deleteRootIsRefused();
    void failedDeleteKeepsTheItem();
    void deleteNeverLeavesTheSelectionOnADeletedItem();
    void dropOnTheTree_data();
    void dropOnTheTree();
    void fileDroppedOnItsOwnFolderIsKept();
    void pickWithoutFocusIsCancel();
    void pickGivesTheRealPathOfTheFocusedFile();
    void saveAsksBeforeReplacingExactName_data();
    void saveAsksBeforeReplacingExactName();
    void saveWithEmptyName_data();
    void saveWithEmptyName();
    void addTemplatesKeepsExistingFiles();
    void deleteTemplate_data();
    void deleteTemplate();
    void windowResizesAndCellsReflow_data();
    void windowResizesAndCellsReflow();
    void doubleClickOpensTheFile_data();
    void doubleClickOpensTheFile();
    void startsInTheFolderLastUsed_data();
    void startsInTheFolderLastUsed();
};

void TestCataloguePickers::init()
{
    // Each test starts as a first run of the program.
    g_pickerFolders = {};
}

void TestCataloguePickers::proposalCountersCountIndependently()
{
    CatalogFixture catalog;
    CTemplatePicker templates;
    CMosavellePicker mosavelles;
    templates.show();
    mosavelles.show();
    NameDialogSeen first, second, third, fourth;
    CModalAnswerer answers;
    // Answers are used in click order: the first goes to templates, the second to mosavelles, and
    // so on.
    answers.Add(AnswerName(QString(), &first));
    answers.Add(AnswerName(QString(), &second));
    answers.Add(AnswerName(QString(), &third));
    answers.Add(AnswerName(QStringLiteral("Made"), &fourth));
    QVERIFY(Click(&templates, QStringLiteral("C&reate folder")));
    QVERIFY(Click(&mosavelles, QStringLiteral("C&reate folder")));
    QVERIFY(Click(&templates, QStringLiteral("C&reate folder")));
    QVERIFY(Click(&mosavelles, QStringLiteral("C&reate folder")));
    // All four queued answers were used by the four clicks.
    QCOMPARE(answers.Pending(), 0);
    // Each picker counts on its own: templates propose Folder1 and then Folder2, and mosavelles do
    // the same.
    QCOMPARE(first.strProposal, QStringLiteral("Folder1"));
    QCOMPARE(second.strProposal, QStringLiteral("Folder1"));
    QCOMPARE(third.strProposal, QStringLiteral("Folder2")); // Cancel counted too
    QCOMPARE(fourth.strProposal, QStringLiteral("Folder2"));
    QCOMPARE(first.strCaption, QStringLiteral("Enter folder name"));
    QCOMPARE(first.strLabel, QStringLiteral("Folder name:"));
    // Only the fourth answer gave a name, so only mosavelles/Made exists and templates stays
    // empty.
    QVERIFY(catalog.Exists(QStringLiteral("mosavelles/Made")));
    QCOMPARE(catalog.Entries(QStringLiteral("templates")), QStringList());
}

void TestCataloguePickers::lookOfTheModes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("nameShown");
    QTest::newRow("template pick") << "template" << 0 << "Please select template" << false;
    QTest::newRow("template save") << "template" << 1 << "Please select folder for template and type template name"
                                   << true;
    QTest::newRow("template other mode") << "template" << 5 << "Please select template" << false;
    QTest::newRow("mosavelle pick") << "mosavelle" << 0 << "Please select mosavelle" << false;
    QTest::newRow("mosavelle save") << "mosavelle" << 1 << "Please select folder for mosavelle and type mosavelle name"
                                    << true;
}

void TestCataloguePickers::lookOfTheModes()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(QString, message);
    QFETCH(bool, nameShown);
    CatalogFixture catalog;
    const auto pPicker = MakePicker(kind);
    pPicker->SetPickerMode(mode);
    pPicker->show();
    const bool bTemplate = kind == QLatin1String("template");
    QCOMPARE(pPicker->windowTitle(),
             bTemplate ? QStringLiteral("Select template") : QStringLiteral("Select mosavelle"));
    QCOMPARE(pPicker->Thumbnails()->size(), QSize(456, 263));
    // Cells are 100 by 100, the unit the reflow test divides viewport sizes by.
    QCOMPARE(pPicker->Thumbnails()->GetCellSize(), QSize(100, 100));
    QCOMPARE(pPicker->MessageLine()->text(), message);
    // Only save mode shows the name label and the name edit.
    QCOMPARE(pPicker->NameLabel()->isVisible(), nameShown);
    QCOMPARE(pPicker->NameEdit()->isVisible(), nameShown);
    QCOMPARE(pPicker->NameLabel()->text(),
             bTemplate ? QStringLiteral("Template &name:") : QStringLiteral("Mosavelle &name:"));
    QCOMPARE(pPicker->RootItem()->text(0), bTemplate ? QStringLiteral("Templates") : QStringLiteral("Mosavelles"));
    QVERIFY(Button(pPicker.get(), QStringLiteral("&OK"))->isDefault());
    // Adding and deleting templates exists only in the template picker.
    QCOMPARE(Button(pPicker.get(), QStringLiteral("&Add templates..."))->isVisible(), bTemplate);
    QCOMPARE(Button(pPicker.get(), QStringLiteral("&Delete template"))->isVisible(), bTemplate);
    for (const char* pszText : { "C&reate folder", "De&lete folder", "&Cancel" })
        QVERIFY(Button(pPicker.get(), QString::fromLatin1(pszText))->isVisible());
}

void TestCataloguePickers::expandButtonsOnlyWhereThereAreSubfolders()
{
    CatalogFixture catalog;
    {
        CTemplatePicker empty;
        // An empty catalogue leaves the root childless and collapsed.
        QCOMPARE(empty.RootItem()->childCount(), 0);
        QVERIFY(!empty.RootItem()->isExpanded());
    }
    catalog.MakeFolder(QStringLiteral("templates/files only"));
    catalog.WriteFile(QStringLiteral("templates/files only/a.ctp"), "a");
    catalog.MakeFolder(QStringLiteral("templates/nested/inner"));
    CTemplatePicker picker;
    QTreeWidgetItem* pRoot = picker.RootItem();
    QVERIFY(pRoot->isExpanded());
    // Shown names get a capital first letter and the rest in lower case: "files only" shows as
    // "Files only" and "nested" as "Nested".
    QCOMPARE(ChildTexts(pRoot), (QStringList { QStringLiteral("Files only"), QStringLiteral("Nested") }));
    QCOMPARE(ChildItem(pRoot, QStringLiteral("Files only"))->childCount(), 0);
    QTreeWidgetItem* pNested = ChildItem(pRoot, QStringLiteral("Nested"));
    QCOMPARE(pNested->childCount(), 1);
    QCOMPARE(pNested->child(0)->text(0), QString()); // the placeholder of an unread folder
}

void TestCataloguePickers::collapseAndExpandReadsTheDiskAgain()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/kitchen/old"));
    CTemplatePicker picker;
    picker.show();
    QTreeWidgetItem* pKitchen = ChildItem(picker.RootItem(), QStringLiteral("Kitchen"));
    QVERIFY(pKitchen != nullptr);
    // The icon's cacheKey identifies which icon is shown, so a change of key means the open icon
    // replaced the closed one.
    const qint64 nClosedIcon = pKitchen->icon(0).cacheKey();
    pKitchen->setExpanded(true);
    QCOMPARE(ChildTexts(pKitchen), QStringList { QStringLiteral("Old") });
    // The item expanded last becomes the insertion parent.
    QCOMPARE(picker.InsertionParent(), pKitchen);
    QVERIFY(pKitchen->icon(0).cacheKey() != nClosedIcon);

    catalog.MakeFolder(QStringLiteral("templates/kitchen/new"));
    pKitchen->setExpanded(false);
    QCOMPARE(ChildTexts(pKitchen), QStringList { QString() });
    QCOMPARE(pKitchen->icon(0).cacheKey(), nClosedIcon);
    pKitchen->setExpanded(true);
    // The new folder is listed in sorted order, before "Old".
    QCOMPARE(ChildTexts(pKitchen), (QStringList { QStringLiteral("New"), QStringLiteral("Old") }));
}

void TestCataloguePickers::realLetterCaseBehindShownNames()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/KITCHEN/Old Tiles"));
    catalog.WriteFile(QStringLiteral("templates/KITCHEN/Floor.ctp"), "floor");
    catalog.WriteFile(QStringLiteral("templates/KITCHEN/wall.ctp"), "wall");
    catalog.MakeFolder(QStringLiteral("templates/bath"));
    catalog.MakeFolder(QStringLiteral("templates/Attic"));
    CTemplatePicker picker;
    picker.show();
    // Sorted as shown, not by the real names' bytes (which put capitals first).
    QCOMPARE(ChildTexts(picker.RootItem()),
             (QStringList { QStringLiteral("Attic"), QStringLiteral("Bath"), QStringLiteral("Kitchen") }));
    QTreeWidgetItem* pKitchen = ChildItem(picker.RootItem(), QStringLiteral("Kitchen"));
    QVERIFY(pKitchen != nullptr);
    // The item shows "Kitchen", but GetItemFolder gives the on-disk spelling with a trailing
    // slash.
    QCOMPARE(picker.GetItemFolder(pKitchen), catalog.Path(QStringLiteral("templates/KITCHEN/")));

    picker.Tree()->setCurrentItem(pKitchen);
    // Selecting a folder loads its files into the thumbnails: Floor.ctp and wall.ctp, whatever the
    // case of their base names.
    QCOMPARE(picker.Thumbnails()->GetCount(), 2);
    QCOMPARE(picker.Thumbnails()->GetFolder(), catalog.Path(QStringLiteral("templates/KITCHEN/")));

    pKitchen->setExpanded(true);
    // "Old Tiles" on disk shows as "Old tiles".
    QTreeWidgetItem* pOld = ChildItem(pKitchen, QStringLiteral("Old tiles"));
    QVERIFY(pOld != nullptr);
    QCOMPARE(picker.GetItemFolder(pOld), catalog.Path(QStringLiteral("templates/KITCHEN/Old Tiles/")));
}

void TestCataloguePickers::extensionMaskIsCaseSensitive()
{
    CatalogFixture catalog;
    catalog.WriteFile(QStringLiteral("templates/stone.ctp"), "lower");
    catalog.WriteFile(QStringLiteral("templates/STONE.CTP"), "upper");
    catalog.WriteFile(QStringLiteral("templates/notes.txt"), "text");
    CTemplatePicker picker;
    picker.show();
    QCOMPARE(picker.Thumbnails()->GetCount(), 1);
    QVERIFY(picker.Thumbnails()->GetDisplayPath(0).endsWith(QStringLiteral("/stone.ctp")));
}

void TestCataloguePickers::newFolderGoesIntoTheSelectedFolder()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/KITCHEN"));
    catalog.MakeFolder(QStringLiteral("templates/Bath/Blue"));
    CTemplatePicker picker;
    picker.show();
    CModalAnswerer answers;

    // Into an item never expanded and without subfolders.
    QTreeWidgetItem* pKitchen = ChildItem(picker.RootItem(), QStringLiteral("Kitchen"));
    picker.Tree()->setCurrentItem(pKitchen);
    answers.Add(AnswerName(QStringLiteral("Old Tiles")));
    QVERIFY(Click(&picker, QStringLiteral("C&reate folder")));
    QVERIFY(catalog.Exists(QStringLiteral("templates/KITCHEN/Old Tiles")));
    // The new item becomes current, and the thumbnails move to the new folder.
    QTreeWidgetItem* pNew = picker.Tree()->currentItem();
    // A folder just created shows its name as typed, not in the case-folded form a disk read
    // gives.
    QCOMPARE(pNew->text(0), QStringLiteral("Old Tiles"));
    QCOMPARE(pNew->parent(), pKitchen);
    QCOMPARE(picker.GetItemFolder(pNew), catalog.Path(QStringLiteral("templates/KITCHEN/Old Tiles/")));
    QCOMPARE(picker.Thumbnails()->GetFolder(), catalog.Path(QStringLiteral("templates/KITCHEN/Old Tiles/")));

    // Into a collapsed item with subfolders: it opens with the new folder among them.
    QTreeWidgetItem* pBath = ChildItem(picker.RootItem(), QStringLiteral("Bath"));
    picker.Tree()->setCurrentItem(pBath);
    answers.Add(AnswerName(QStringLiteral("Green")));
    QVERIFY(Click(&picker, QStringLiteral("C&reate folder")));
    QVERIFY(catalog.Exists(QStringLiteral("templates/Bath/Green")));
    // Opening Bath read Blue from disk, and the new Green sits beside it in sorted order.
    QCOMPARE(ChildTexts(pBath), (QStringList { QStringLiteral("Blue"), QStringLiteral("Green") }));
    QCOMPARE(picker.Tree()->currentItem(), ChildItem(pBath, QStringLiteral("Green")));

    // Into the root with nothing selected.
    picker.Tree()->setCurrentItem(nullptr);
    answers.Add(AnswerName(QStringLiteral("Hall")));
    QVERIFY(Click(&picker, QStringLiteral("C&reate folder")));
    QVERIFY(catalog.Exists(QStringLiteral("templates/Hall")));
    // With no current item, the folder is made directly under the root.
    QCOMPARE(picker.Tree()->currentItem()->parent(), picker.RootItem());
    QCOMPARE(answers.Pending(), 0);
}

void TestCataloguePickers::refusedFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: the system's text
    const QString strRefused =
        QStringLiteral("A folder name cannot be empty, \".\" or \"..\", and cannot contain \"/\".");
    QTest::newRow("empty") << "" << strRefused;
    QTest::newRow("dot") << "." << strRefused;
    QTest::newRow("dot dot") << ".." << strRefused;
    QTest::newRow("outside the catalogue") << "../escaped" << strRefused;
    QTest::newRow("nested") << "a/b" << strRefused;
    QTest::newRow("existing") << "Kitchen"
                              << "";
}

void TestCataloguePickers::refusedFolderNames()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/Kitchen"));
    CTemplatePicker picker;
    picker.show();
    picker.Tree()->setCurrentItem(picker.RootItem());
    // The listings inside and beside the catalogue prove that nothing was created in either place.
    const QStringList strBefore = catalog.Entries(QStringLiteral("templates"));
    const QStringList strOutside = catalog.Entries(QString());
    CModalAnswerer answers;
    answers.Add(AnswerName(name));
    // The Ok answer closes the single message box the refusal shows.
    answers.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QVERIFY(Click(&picker, QStringLiteral("C&reate folder")));
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(answers.MessageTexts().size(), 1);
    if (!message.isEmpty())
        QCOMPARE(answers.MessageTexts().first(), message);
    else
        QVERIFY(!answers.MessageTexts().first().isEmpty());
    QCOMPARE(catalog.Entries(QStringLiteral("templates")), strBefore);
    QCOMPARE(catalog.Entries(QString()), strOutside);
    // The tree keeps its single child and the root stays current.
    QCOMPARE(picker.RootItem()->childCount(), 1);
    QCOMPARE(picker.Tree()->currentItem(), picker.RootItem());
}

void TestCataloguePickers::deleteFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("firstYes");
    QTest::addColumn<bool>("secondYes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("template Yes Yes") << "template" << true << true << 2 << true;
    QTest::newRow("template No") << "template" << false << true << 1 << false;
    QTest::newRow("template Yes No") << "template" << true << false << 2 << false;
    QTest::newRow("mosavelle Yes Yes") << "mosavelle" << true << true << 2 << true;
}

void TestCataloguePickers::deleteFolder()
{
    QFETCH(QString, kind);
    QFETCH(bool, firstYes);
    QFETCH(bool, secondYes);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    CatalogFixture catalog;
    const QString strRoot =
        kind == QLatin1String("template") ? QStringLiteral("templates") : QStringLiteral("mosavelles");
    catalog.MakeFolder(strRoot + QStringLiteral("/Kitchen/Old"));
    catalog.WriteFile(strRoot + QStringLiteral("/Kitchen/Old/a.ctp"), "a");
    catalog.MakeFolder(strRoot + QStringLiteral("/Bath"));
    const auto pPicker = MakePicker(kind);
    pPicker->show();
    QTreeWidgetItem* pKitchen = ChildItem(pPicker->RootItem(), QStringLiteral("Kitchen"));
    pPicker->Tree()->setCurrentItem(pKitchen);
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(firstYes ? QMessageBox::Yes : QMessageBox::No));
    // Both answers are always queued; in the "No" row the second is never used.
    answers.Add(CModalAnswerer::Press(secondYes ? QMessageBox::Yes : QMessageBox::No));
    QVERIFY(Click(pPicker.get(), QStringLiteral("De&lete folder")));

    // questions counts the message boxes actually shown.
    QCOMPARE(answers.MessageTexts().size(), questions);
    QCOMPARE(answers.MessageTexts().first(),
             kind == QLatin1String("template")
                 ? QStringLiteral("Would you like to delete selected folder and all it's templates?")
                 : QStringLiteral("Would you like to delete selected folder and all it's mosavlelles?"));
    if (questions == 2)
        QCOMPARE(answers.MessageTexts().at(1), QStringLiteral("Are you sure?"));
    QCOMPARE(catalog.Exists(strRoot + QStringLiteral("/Kitchen")), !deleted);
    QCOMPARE(ChildItem(pPicker->RootItem(), QStringLiteral("Kitchen")) != nullptr, !deleted);
    // A sibling folder is never touched.
    QVERIFY(catalog.Exists(strRoot + QStringLiteral("/Bath")));
    if (deleted)
        QCOMPARE(pPicker->Tree()->currentItem(), pPicker->RootItem());
}

void TestCataloguePickers::deleteRootIsRefused()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/Kitchen"));
    catalog.WriteFile(QStringLiteral("templates/a.ctp"), "a");
    CTemplatePicker picker;
    picker.show();
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(QMessageBox::Ok));
    answers.Add(CModalAnswerer::Press(QMessageBox::Ok));
    // With the root selected, and with nothing selected.
    picker.Tree()->setCurrentItem(picker.RootItem());
    QVERIFY(Click(&picker, QStringLiteral("De&lete folder")));
    picker.Tree()->setCurrentItem(nullptr);
    QVERIFY(Click(&picker, QStringLiteral("De&lete folder")));
    QCOMPARE(answers.ModalsSeen(), 2);
    for (const QString& strText : answers.MessageTexts())
        QVERIFY(!strText.startsWith(QStringLiteral("Would you like")));
    QVERIFY(catalog.Exists(QStringLiteral("templates/Kitchen")));
    QVERIFY(catalog.Exists(QStringLiteral("templates/a.ctp")));
    QCOMPARE(picker.Tree()->topLevelItemCount(), 1);
}

void TestCataloguePickers::failedDeleteKeepsTheItem()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/Kitchen"));
    catalog.WriteFile(QStringLiteral("templates/Kitchen/locked.ctp"), "locked");
    // With this read-only file inside, the test expects removing the folder to fail.
    QFile::setPermissions(catalog.Path(QStringLiteral("templates/Kitchen/locked.ctp")), QFile::ReadOwner);
    CTemplatePicker picker;
    picker.show();
    QTreeWidgetItem* pKitchen = ChildItem(picker.RootItem(), QStringLiteral("Kitchen"));
    picker.Tree()->setCurrentItem(pKitchen);
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(QMessageBox::Yes));
    answers.Add(CModalAnswerer::Press(QMessageBox::Yes));
    // The third answer closes the error message shown after both Yes answers.
    answers.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QVERIFY(Click(&picker, QStringLiteral("De&lete folder")));
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(answers.MessageTexts().size(), 3);
    QVERIFY(!answers.MessageTexts().at(2).isEmpty()); // the system's text
    QVERIFY(catalog.Exists(QStringLiteral("templates/Kitchen/locked.ctp")));
    // The same item object stays in the tree and stays current.
    QCOMPARE(ChildItem(picker.RootItem(), QStringLiteral("Kitchen")), pKitchen);
    QCOMPARE(picker.Tree()->currentItem(), pKitchen);
}

void TestCataloguePickers::deleteNeverLeavesTheSelectionOnADeletedItem()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/Kitchen/Old/Older"));
    catalog.MakeFolder(QStringLiteral("templates/Bath"));
    CTemplatePicker picker;
    picker.show();
    QTreeWidgetItem* pKitchen = ChildItem(picker.RootItem(), QStringLiteral("Kitchen"));
    pKitchen->setExpanded(true);
    QTreeWidgetItem* pOld = ChildItem(pKitchen, QStringLiteral("Old"));
    pOld->setExpanded(true);
    // Expanding Old after Kitchen makes Old the insertion parent.
    QCOMPARE(picker.InsertionParent(), pOld);

    // The item expanded last lies inside the one deleted: the deleted item's parent is selected.
    picker.Tree()->setCurrentItem(pKitchen);
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(QMessageBox::Yes));
    answers.Add(CModalAnswerer::Press(QMessageBox::Yes));
    QVERIFY(Click(&picker, QStringLiteral("De&lete folder")));
    QVERIFY(!catalog.Exists(QStringLiteral("templates/Kitchen")));
    QCOMPARE(picker.Tree()->currentItem(), picker.RootItem());
    // With its subtree gone, the insertion parent falls back to the root.
    QCOMPARE(picker.InsertionParent(), picker.RootItem());
    QCOMPARE(ChildTexts(picker.RootItem()), QStringList { QStringLiteral("Bath") });

    // Collapsing the parent of the item expanded last forgets that item as well.
    catalog.MakeFolder(QStringLiteral("templates/Bath/Blue/Deep"));
    QTreeWidgetItem* pBath = ChildItem(picker.RootItem(), QStringLiteral("Bath"));
    pBath->setExpanded(true);
    QTreeWidgetItem* pBlue = ChildItem(pBath, QStringLiteral("Blue"));
    pBlue->setExpanded(true);
    picker.Tree()->setCurrentItem(ChildItem(pBlue, QStringLiteral("Deep")));
    pBath->setExpanded(false);
    // Collapsing Bath, an ancestor of the current Deep, moves both the insertion parent and the
    // current item to Bath.
    QCOMPARE(picker.InsertionParent(), pBath);
    QCOMPARE(picker.Tree()->currentItem(), pBath);
}

void TestCataloguePickers::dropOnTheTree_data()
{
    QTest::addColumn<QString>("over"); // item text, empty for no item
    QTest::addColumn<QString>("target");
    QTest::newRow("on an item") << "Kitchen"
                                << "templates/KITCHEN/";
    QTest::newRow("on the root") << "Templates"
                                 << "templates/";
    QTest::newRow("over no item") << ""
                                  << "templates/";
}

void TestCataloguePickers::dropOnTheTree()
{
    QFETCH(QString, over);
    QFETCH(QString, target);
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/KITCHEN"));
    // b.ctp is written in advance, so one dropped file replaces an existing file.
    catalog.WriteFile(target + QStringLiteral("b.ctp"), "old b");
    catalog.MakeFolder(QStringLiteral("outside"));
    catalog.WriteFile(QStringLiteral("outside/a.ctp"), "new a");
    catalog.WriteFile(QStringLiteral("outside/b.ctp"), "new b");
    CTemplatePicker picker;
    picker.show();
    // The root is found by its shown text "Templates"; any other text names a child of the root.
    QTreeWidgetItem* pOver = over.isEmpty()                       ? nullptr
                             : over == QLatin1String("Templates") ? picker.RootItem()
                                                                  : ChildItem(picker.RootItem(), over);
    CFileDragData data(
        { catalog.Path(QStringLiteral("outside/a.ctp")), catalog.Path(QStringLiteral("outside/b.ctp")) });
    Drop(picker.Tree(), pOver, &data);
    QCOMPARE(catalog.ReadFile(target + QStringLiteral("a.ctp")), QByteArray("new a"));
    QCOMPARE(catalog.ReadFile(target + QStringLiteral("b.ctp")), QByteArray("new b")); // replaced
    // Each dropped path is reported back to the drag data as copied.
    QVERIFY(data.WasCopied(catalog.Path(QStringLiteral("outside/a.ctp"))));
    QVERIFY(data.WasCopied(catalog.Path(QStringLiteral("outside/b.ctp"))));
}

void TestCataloguePickers::fileDroppedOnItsOwnFolderIsKept()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/Kitchen"));
    catalog.WriteFile(QStringLiteral("templates/Kitchen/a.ctp"), "a");
    CTemplatePicker picker;
    picker.show();
    CFileDragData data({ catalog.Path(QStringLiteral("templates/Kitchen/a.ctp")) });
    Drop(picker.Tree(), ChildItem(picker.RootItem(), QStringLiteral("Kitchen")), &data);
    QCOMPARE(catalog.ReadFile(QStringLiteral("templates/Kitchen/a.ctp")), QByteArray("a"));
    QVERIFY(data.WasReceived());
    QVERIFY(!data.WasCopied(catalog.Path(QStringLiteral("templates/Kitchen/a.ctp")))); // the source must not delete it
}

void TestCataloguePickers::pickWithoutFocusIsCancel()
{
    CatalogFixture catalog;
    catalog.WriteFile(QStringLiteral("templates/a.ctp"), "a");
    CTemplatePicker picker;
    picker.SetPickerMode(0);
    // singleShot(0) runs once the event loop of exec is running, so the click reaches the shown
    // dialog.
    QTimer::singleShot(0, &picker, [&picker] { CModalAnswerer::ClickButton(&picker, QStringLiteral("&OK")); });
    // The caller is told nothing was picked, as by Cancel.
    QCOMPARE(picker.exec(), int(QDialog::Rejected));
    QCOMPARE(picker.Thumbnails()->GetCount(), 1);
    // Without a focused cell there is no path.
    QCOMPARE(picker.GetFocusedPath(), QString());

    // With the template focused, OK picks it.
    QTimer::singleShot(0, &picker, [&picker] {
        // (50, 50) lies in the first cell, which focuses the only file.
        QTest::mouseClick(picker.Thumbnails()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        CModalAnswerer::ClickButton(&picker, QStringLiteral("&OK"));
    });
    QCOMPARE(picker.exec(), int(QDialog::Accepted));
    QCOMPARE(picker.GetFocusedPath(), catalog.Path(QStringLiteral("templates/a.ctp")));
}

void TestCataloguePickers::pickGivesTheRealPathOfTheFocusedFile()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("mosavelles/KITCHEN"));
    catalog.WriteFile(QStringLiteral("mosavelles/KITCHEN/Floor.clr"), "floor");
    CMosavellePicker picker;
    picker.SetPickerMode(0);
    QTimer::singleShot(0, &picker, [&picker] {
        picker.Tree()->setCurrentItem(ChildItem(picker.RootItem(), QStringLiteral("Kitchen")));
        QTest::mouseClick(picker.Thumbnails()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        CModalAnswerer::ClickButton(&picker, QStringLiteral("&OK"));
    });
    QCOMPARE(picker.exec(), int(QDialog::Accepted));
    // The item shows "Kitchen", yet the path keeps "KITCHEN".
    QCOMPARE(picker.GetFocusedPath(), catalog.Path(QStringLiteral("mosavelles/KITCHEN/Floor.clr")));
}

void TestCataloguePickers::saveAsksBeforeReplacingExactName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("same name, No") << "stone" << false << 1 << false << "stone.ctp";
    QTest::newRow("same name, Yes") << "stone" << true << 1 << true << "stone.ctp";
    QTest::newRow("other letter case") << "Stone" << false << 0 << true << "Stone.ctp";
    QTest::newRow("new name") << "slate" << false << 0 << true << "slate.ctp";
}

void TestCataloguePickers::saveAsksBeforeReplacingExactName()
{
    QFETCH(QString, name);
    QFETCH(bool, answerYes);
    QFETCH(int, questions);
    QFETCH(bool, closed);
    QFETCH(QString, fileName);
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/KITCHEN"));
    catalog.WriteFile(QStringLiteral("templates/KITCHEN/stone.ctp"), "stone");
    CTemplatePicker picker;
    picker.SetPickerMode(1);
    CModalAnswerer answers(&picker);
    answers.Add(CModalAnswerer::Press(answerYes ? QMessageBox::Yes : QMessageBox::No));
    bool bOpenAfterOk = false;
    QTimer::singleShot(0, &picker, [&] {
        picker.Tree()->setCurrentItem(ChildItem(picker.RootItem(), QStringLiteral("Kitchen")));
        picker.NameEdit()->setText(name);
        CModalAnswerer::ClickButton(&picker, QStringLiteral("&OK"));
        // A picker still visible after OK means the save was stopped; rejecting it ends exec so
        // the test can go on.
        bOpenAfterOk = picker.isVisible();
        if (bOpenAfterOk)
            picker.reject();
    });
    const int nResult = picker.exec();
    QCOMPARE(answers.ModalsSeen(), questions);
    if (questions > 0)
        QCOMPARE(answers.MessageTexts().first(),
                 QStringLiteral("File already exist. Do you want to replace the file?"));
    QCOMPARE(bOpenAfterOk, !closed);
    QCOMPARE(nResult, closed ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (closed)
        QCOMPARE(picker.GetResultPath(), catalog.Path(QStringLiteral("templates/KITCHEN/")) + fileName);
}

void TestCataloguePickers::saveWithEmptyName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("template") << "template"
                              << "templates/.ctp";
    QTest::newRow("mosavelle") << "mosavelle"
                               << "mosavelles/.clr";
}

void TestCataloguePickers::saveWithEmptyName()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    CatalogFixture catalog;
    const auto pPicker = MakePicker(kind);
    pPicker->SetPickerMode(1);
    QTimer::singleShot(0, pPicker.get(), [&] { CModalAnswerer::ClickButton(pPicker.get(), QStringLiteral("&OK")); });
    QCOMPARE(pPicker->exec(), int(QDialog::Accepted));
    QCOMPARE(pPicker->GetResultPath(), catalog.Path(expected));
}

void TestCataloguePickers::addTemplatesKeepsExistingFiles()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("templates/Kitchen"));
    catalog.WriteFile(QStringLiteral("templates/Kitchen/b.ctp"), "kept");
    catalog.MakeFolder(QStringLiteral("source"));
    for (const char* pszName : { "a.ctp", "b.ctp", "c.ctp" })
        catalog.WriteFile(QStringLiteral("source/") + QString::fromLatin1(pszName), "new");
    CTemplatePicker picker;
    picker.show();
    picker.Tree()->setCurrentItem(ChildItem(picker.RootItem(), QStringLiteral("Kitchen")));
    QCOMPARE(picker.Thumbnails()->GetCount(), 1);
    CModalAnswerer answers;
    QStringList strFilters;
    answers.Add(AnswerFiles(catalog.Path(QStringLiteral("source")),
                            { QStringLiteral("a.ctp"), QStringLiteral("b.ctp"), QStringLiteral("c.ctp") },
                            &strFilters));
    QVERIFY(Click(&picker, QStringLiteral("&Add templates...")));
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(strFilters, QStringList { QStringLiteral("Tintovera template(*.ctp)") });
    QCOMPARE(catalog.ReadFile(QStringLiteral("templates/Kitchen/a.ctp")), QByteArray("new"));
    QCOMPARE(catalog.ReadFile(QStringLiteral("templates/Kitchen/b.ctp")), QByteArray("kept"));
    QCOMPARE(catalog.ReadFile(QStringLiteral("templates/Kitchen/c.ctp")), QByteArray("new"));
    QCOMPARE(picker.Thumbnails()->GetCount(), 3);
    // The sources stay in place.
    QCOMPARE(catalog.Entries(QStringLiteral("source")).size(), 3);
}

void TestCataloguePickers::deleteTemplate_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("Yes deletes") << true;
    QTest::newRow("No keeps") << false;
}

void TestCataloguePickers::deleteTemplate()
{
    QFETCH(bool, answerYes);
    CatalogFixture catalog;
    catalog.WriteFile(QStringLiteral("templates/a.ctp"), "a");
    catalog.WriteFile(QStringLiteral("templates/b.ctp"), "b");
    CTemplatePicker picker;
    picker.show();
    // A click at (50, 50) focuses a.ctp, the first cell.
    QTest::mouseClick(picker.Thumbnails()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(answerYes ? QMessageBox::Yes : QMessageBox::No));
    QVERIFY(Click(&picker, QStringLiteral("&Delete template")));
    // Exactly one question is shown, whatever the answer.
    QCOMPARE(answers.MessageTexts(), QStringList { QStringLiteral("Would you like to delete selected template?") });
    QCOMPARE(catalog.Exists(QStringLiteral("templates/a.ctp")), !answerYes);
    QVERIFY(catalog.Exists(QStringLiteral("templates/b.ctp")));
}

void TestCataloguePickers::windowResizesAndCellsReflow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("template picker") << "template";
    QTest::newRow("mosavelle picker") << "mosavelle";
}

// The cell under a viewport point, as a click there picks it.
static int ClickedCell(CThumbBrowser* pThumbs, const QPoint& point)
{
    QTest::mouseClick(pThumbs->viewport(), Qt::LeftButton, {}, point);
    return pThumbs->GetFocus();
}

void TestCataloguePickers::windowResizesAndCellsReflow()
{
    QFETCH(QString, kind);
    CatalogFixture catalog;
    const QString strFolder =
        kind == QLatin1String("template") ? QStringLiteral("templates/") : QStringLiteral("mosavelles/");
    const QString strExtension = kind == QLatin1String("template") ? QStringLiteral(".ctp") : QStringLiteral(".clr");
    // Zero-padding gives f00 to f19, so the files sort in creation order.
    for (int i = 0; i < 20; ++i)
        catalog.WriteFile(strFolder + QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')) + strExtension, "x");
    const auto pPicker = MakePicker(kind);
    pPicker->show();
    QVERIFY(QTest::qWaitForWindowExposed(pPicker.get()));
    CThumbBrowser* pThumbs = pPicker->Thumbnails();
    QCOMPARE(pThumbs->GetCount(), 20);
    const QSize designed = pThumbs->size();
    // Cells are 100 px wide, so a viewport 400 to 499 px wide holds 4 columns.
    const int nColumns = pThumbs->viewport()->width() / 100;
    QCOMPARE(nColumns, 4);

    // Wider and taller: the thumbnails take it all, and a row holds more cells.
    pPicker->resize(pPicker->size() + QSize(300, 200));
    QCOMPARE(pThumbs->size(), designed + QSize(300, 200));
    const int nWide = pThumbs->viewport()->width() / 100;
    // 300 px more width adds 3 columns, giving 7.
    QCOMPARE(nWide, 7);
    // With 7 columns, x = 650 lies in the last cell of the first row, index 6, and (50, 150) lies
    // in the first cell of the second row, index 7.
    QCOMPARE(ClickedCell(pThumbs, QPoint(nWide * 100 - 50, 50)), nWide - 1);
    QCOMPARE(ClickedCell(pThumbs, QPoint(50, 150)), nWide);
    // Scrolling is by rows: 20 files in 7 columns need (20 + 6) / 7 = 3 rows, and the maximum is
    // the rows that do not fit in the viewport's height, never below 0.
    QCOMPARE(pThumbs->verticalScrollBar()->maximum(),
             std::max(0, (20 + nWide - 1) / nWide - pThumbs->viewport()->height() / 100));

    // As small as it goes: a row of two cells still shows.
    pPicker->resize(1, 1);
    QVERIFY(pThumbs->width() < designed.width());
    // At the smallest size two columns remain, so the first cell of row r has index 2r.
    QCOMPARE(pThumbs->viewport()->width() / 100, 2);
    QCOMPARE(ClickedCell(pThumbs, QPoint(150, 50)), 1);
    // The first cell of the last fully shown row, row h/100 - 1, has index 2 times that row.
    QCOMPARE(ClickedCell(pThumbs, QPoint(50, 50 + 100 * (pThumbs->viewport()->height() / 100 - 1))),
             2 * (pThumbs->viewport()->height() / 100 - 1));
    QVERIFY(pThumbs->viewport()->height() >= 100);
    QVERIFY(pPicker->isSizeGripEnabled());
}

void TestCataloguePickers::doubleClickOpensTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    // Arch.ctp sorts before Stone.ctp, so Stone is the second cell at x = 150, and Rose.clr is the
    // only mosavelle, in the first cell. In the template picker x = 350 falls on no file, so the
    // double-click does nothing and Cancel closes the dialog. The save rows double-click an
    // existing file and expect one replace question.
    QTest::addColumn<QPoint>("where"); // in the thumbnails' viewport; the files lie in the first row
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result"); // the focused path (mode 0) or the result path (mode 1)
    QTest::addColumn<int>("questions");  // replace questions asked
    QTest::newRow("template") << "template" << 0 << QPoint(150, 50) << true << "Stone.ctp" << 0;
    QTest::newRow("mosavelle") << "mosavelle" << 0 << QPoint(50, 50) << true << "Rose.clr" << 0;
    QTest::newRow("between the cells") << "template" << 0 << QPoint(350, 50) << false << "" << 0;
    QTest::newRow("save over a template") << "template" << 1 << QPoint(150, 50) << true << "Stone.ctp" << 1;
    QTest::newRow("save over a mosavelle") << "mosavelle" << 1 << QPoint(50, 50) << true << "Rose.clr" << 1;
}

void TestCataloguePickers::doubleClickOpensTheFile()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(QPoint, where);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    QFETCH(int, questions);
    CatalogFixture catalog;
    catalog.WriteFile(QStringLiteral("templates/Arch.ctp"), "a");
    catalog.WriteFile(QStringLiteral("templates/Stone.ctp"), "s");
    catalog.WriteFile(QStringLiteral("mosavelles/Rose.clr"), "r");
    const auto pPicker = MakePicker(kind);
    pPicker->SetPickerMode(mode);
    CModalAnswerer answers;
    // One Yes is queued for the replace question; the pick rows leave it unused.
    answers.Add(CModalAnswerer::Press(QMessageBox::Yes));
    // The single click focuses the cell before the double-click opens it; if the dialog is still
    // shown afterwards, Cancel ends exec.
    QTimer::singleShot(0, pPicker.get(), [&pPicker, where] {
        QTest::mouseClick(pPicker->Thumbnails()->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(pPicker->Thumbnails()->viewport(), Qt::LeftButton, {}, where);
        if (pPicker->isVisible())
            CModalAnswerer::ClickButton(pPicker.get(), QStringLiteral("&Cancel"));
    });
    QCOMPARE(pPicker->exec() == QDialog::Accepted, accepted);
    QCOMPARE(answers.ModalsSeen(), questions);
    if (!accepted)
        return;
    const QString strExpected = catalog.Path(
        (kind == QLatin1String("template") ? QStringLiteral("templates/") : QStringLiteral("mosavelles/")) + result);
    QCOMPARE(mode == 0 ? pPicker->GetFocusedPath() : pPicker->GetResultPath(), strExpected);
}

void TestCataloguePickers::startsInTheFolderLastUsed_data()
{
    QTest::addColumn<QString>("kind");       // template, mosavelle or textures
    QTest::addColumn<QString>("closing");    // the button that closes the first dialog
    QTest::addColumn<QString>("afterwards"); // what happens to the folder before the next dialog
    QTest::addColumn<bool>("remembered");
    for (const char* pszKind : { "template", "mosavelle", "textures" }) {
        const QString strKind = QString::fromLatin1(pszKind);
        QTest::addRow("%s: OK", pszKind) << strKind << "&OK"
                                         << "" << true;
        QTest::addRow("%s: Cancel", pszKind) << strKind << "&Cancel"
                                             << "" << false;
        QTest::addRow("%s: folder deleted", pszKind) << strKind << "&OK"
                                                     << "delete" << false;
        QTest::addRow("%s: catalogue moved", pszKind) << strKind << "&OK"
                                                      << "new root" << false;
    }
}

void TestCataloguePickers::startsInTheFolderLastUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, closing);
    QFETCH(QString, afterwards);
    QFETCH(bool, remembered);
    CatalogFixture catalog;
    const bool bTextures = kind == QLatin1String("textures");
    const QString strRoot = bTextures                           ? QStringLiteral("textures/")
                            : kind == QLatin1String("template") ? QStringLiteral("templates/")
                                                                : QStringLiteral("mosavelles/");
    // Groups are one level deep; the other catalogues nest.
    const QStringList strPath = bTextures ? QStringList { "Stone" } : QStringList { "Garden", "Paths", "Stone" };
    catalog.MakeFolder(strRoot + strPath.join(QLatin1Char('/')));
    catalog.MakeFolder(strRoot + QStringLiteral("Other"));
    const auto makeDialog = [&kind, bTextures]() -> std::unique_ptr<CCatalogDialog> {
        if (bTextures)
            return std::make_unique<CTextureGroupsDlg>();
        auto pPicker = MakePicker(kind);
        pPicker->SetPickerMode(1); // saves take a folder with any name
        return pPicker;
    };
    {
        const auto pDialog = makeDialog();
        pDialog->show();
        // The user opens the folders one by one down to the last.
        QTreeWidgetItem* pItem = pDialog->RootItem();
        // Each level is expanded before its children are looked up, since children are read from
        // disk on expansion.
        for (const QString& strName : strPath) {
            pItem->setExpanded(true);
            pItem = ChildItem(pItem, strName);
            QVERIFY(pItem != nullptr);
        }
        pDialog->Tree()->setCurrentItem(pItem);
        // Only pickers have a name edit; a name is typed so that OK in save mode can close the
        // dialog.
        if (auto* pPicker = qobject_cast<CCatalogPicker*>(pDialog.get()))
            pPicker->NameEdit()->setText(QStringLiteral("new"));
        QVERIFY(Click(pDialog.get(), closing));
        QVERIFY(!pDialog->isVisible());
    }
    // The trailing slash matches the form GetSelectedFolder returns.
    const QString strFolder = catalog.Path(strRoot + strPath.join(QLatin1Char('/')) + QLatin1Char('/'));
    if (afterwards == QLatin1String("delete"))
        QVERIFY(QDir(strFolder).removeRecursively());
    // A catalogue moved elsewhere may hold a folder of the same name: it is another folder.
    std::optional<CatalogFixture> moved;
    if (afterwards == QLatin1String("new root")) {
        moved.emplace();
        // The second fixture recreates the same relative path, and that folder must still not
        // count as the one remembered.
        moved->MakeFolder(strRoot + strPath.join(QLatin1Char('/')));
    }
    const auto pDialog = makeDialog();
    pDialog->show();
    // When nothing is remembered, the dialog starts at its root folder.
    const QString strExpected = remembered ? strFolder : pDialog->GetRootFolder();
    QCOMPARE(pDialog->GetSelectedFolder(), strExpected);
    QCOMPARE(pDialog->Thumbnails()->GetFolder(), strExpected);
    if (remembered) {
        QTreeWidgetItem* pCurrent = pDialog->Tree()->currentItem();
        QVERIFY(pCurrent != nullptr);
        QCOMPARE(pCurrent->text(0), strPath.last());
        // The remembered folder's parent is expanded, so the current item is visible.
        QVERIFY(pCurrent->parent()->isExpanded());
    }
}

QTEST_MAIN(TestCataloguePickers)
#include "tst_cataloguepickers.moc"
