/*
 * Tests CTextureGroupsDlg on a catalog laid out by CatalogFixture. The dialog shows a tree whose
 * root item stands for the textures folder and whose children are its direct subfolders, next to a
 * thumbnail browser that follows the current item. Its buttons create and delete groups and add or
 * delete textures. Local files dropped on a group item are copied into that group. Each modal
 * question a click raises is answered by CModalAnswerer from a queue filled before the click,
 * which also records what was shown, so each test queues the answers its clicks need in their
 * order.
 */
#include "CatalogFixture.h"

#include "catalog/FileDragData.h"
#include "catalog/FolderTree.h"
#include "catalog/TextureBrowser.h"
#include "catalog/TextureGroupsDlg.h"

#include "HelperChecks.h"

#include <QDropEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Compares the full button text, mnemonic ampersand included. The result must be used, so callers
// wrap it in QVERIFY and a missing button fails the test.
[[nodiscard]] bool Click(QWidget* pDialog, const QString& strText)
{
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
        if (pButton->text() == strText) {
            QTest::mouseClick(pButton, Qt::LeftButton);
            return true;
        }
    HELPER_FAIL(qPrintable(QStringLiteral("no button ") + strText));
}

// Like Click, but only looks the button up, returning nullptr when no button has that text.
QPushButton* Button(QWidget* pDialog, const QString& strText)
{
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
        if (pButton->text() == strText)
            return pButton;
    return nullptr;
}

} // namespace

class TestTextureGroupsDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: it sees the counter as the program starts.
    void newGroupGoesIntoTheTexturesFolder();
    void look();
    void withoutGroupsTheRootAloneAndItsFiles();
    void groupsAreOneLevelDeep();
    void groupsKeepTheirRealLetterCase();
    void deleteGroup_data();
    void deleteGroup();
    void addTexturesKeepsExistingFiles();
    void dropOnAGroupCopiesIntoIt();
    void deleteTexture();
};

void TestTextureGroupsDlg::newGroupGoesIntoTheTexturesFolder()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("textures/Wood"));
    CTextureGroupsDlg dialog;
    dialog.show();
    // A group is made current so the test can show that a new group still goes under the root, not
    // into the current group.
    dialog.Tree()->setCurrentItem(ChildItem(dialog.RootItem(), QStringLiteral("Wood")));
    NameDialogSeen first, second;
    CModalAnswerer answers;
    // Answers are used in queue order: the first name dialog gets a null answer, the second
    // "Marble". Each records what its dialog showed.
    answers.Add(AnswerName(QString(), &first));
    answers.Add(AnswerName(QStringLiteral("Marble"), &second));
    QVERIFY(Click(&dialog, QStringLiteral("C&reate new group")));
    QVERIFY(Click(&dialog, QStringLiteral("C&reate new group")));
    // Both queued answers were used, one per click.
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(first.strProposal, QStringLiteral("Group1"));
    // The proposal counts up from one request to the next: Group1, then Group2.
    QCOMPARE(second.strProposal, QStringLiteral("Group2"));
    QCOMPARE(first.strCaption, QStringLiteral("Enter group name"));
    QCOMPARE(first.strLabel, QStringLiteral("Group name:"));
    QVERIFY(catalog.Exists(QStringLiteral("textures/Marble")));
    // Marble sits directly under textures, not inside Wood, which was current at the click.
    QVERIFY(!catalog.Exists(QStringLiteral("textures/Wood/Marble")));
    // The new group becomes the current item, as a child of the root.
    QTreeWidgetItem* pMarble = dialog.Tree()->currentItem();
    QCOMPARE(pMarble->text(0), QStringLiteral("Marble"));
    QCOMPARE(pMarble->parent(), dialog.RootItem());
    // The browser has moved to the new group; its folder path ends with a slash.
    QCOMPARE(dialog.Thumbnails()->GetFolder(), catalog.Path(QStringLiteral("textures/Marble/")));
}

void TestTextureGroupsDlg::look()
{
    CatalogFixture catalog;
    CTextureGroupsDlg dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Textures groups"));
    QCOMPARE(dialog.RootItem()->text(0), QStringLiteral("Textures"));
    // The browser has a fixed size and 100 x 100 cells.
    QCOMPARE(dialog.Thumbnails()->size(), QSize(456, 291));
    QCOMPARE(dialog.Thumbnails()->GetCellSize(), QSize(100, 100));
    QVERIFY(Button(&dialog, QStringLiteral("&OK"))->isDefault());
    // QVERIFY2 names the button text that was not found.
    for (const char* pszText :
         { "C&reate new group", "De&lete group", "&Add textures...", "&Delete texture", "&OK", "&Cancel" })
        QVERIFY2(Button(&dialog, QString::fromLatin1(pszText)) != nullptr, pszText);
}

void TestTextureGroupsDlg::withoutGroupsTheRootAloneAndItsFiles()
{
    CatalogFixture catalog;
    catalog.WriteFile(QStringLiteral("textures/Sand.jpg"), "sand");
    // A text file is counted as well: the root lists every file, not only pictures.
    catalog.WriteFile(QStringLiteral("textures/notes.txt"), "every file is shown");
    CTextureGroupsDlg dialog;
    dialog.show();
    // With no subfolders the tree holds the root alone, and the browser shows the textures folder
    // with its two files.
    QCOMPARE(dialog.Tree()->topLevelItemCount(), 1);
    QCOMPARE(dialog.RootItem()->childCount(), 0);
    QCOMPARE(dialog.Thumbnails()->GetFolder(), catalog.Path(QStringLiteral("textures/")));
    QCOMPARE(dialog.Thumbnails()->GetCount(), 2);
}

void TestTextureGroupsDlg::groupsAreOneLevelDeep()
{
    CatalogFixture catalog;
    // wood holds a subfolder, inner, and one picture.
    catalog.MakeFolder(QStringLiteral("textures/wood/inner"));
    catalog.WriteFile(QStringLiteral("textures/wood/oak.jpg"), "oak");
    CTextureGroupsDlg dialog;
    dialog.show();
    // The item for the folder "wood" reads "Wood".
    QTreeWidgetItem* pWood = ChildItem(dialog.RootItem(), QStringLiteral("Wood"));
    QVERIFY(pWood != nullptr);
    QCOMPARE(pWood->childCount(), 0);
    // Expanding and collapsing do not load the inner folder as a child either.
    pWood->setExpanded(true);
    QCOMPARE(pWood->childCount(), 0);
    pWood->setExpanded(false);
    QCOMPARE(pWood->childCount(), 0);
    // No item for inner exists anywhere in the tree.
    QCOMPARE(dialog.Tree()->findItems(QStringLiteral("Inner"), Qt::MatchExactly | Qt::MatchRecursive).size(), 0);
    dialog.Tree()->setCurrentItem(pWood);
    // Inside the group only oak.jpg counts; the subfolder gets no thumbnail.
    QCOMPARE(dialog.Thumbnails()->GetCount(), 1);
}

void TestTextureGroupsDlg::groupsKeepTheirRealLetterCase()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("textures/MARBLE"));
    catalog.WriteFile(QStringLiteral("textures/MARBLE/Carrara.JPG"), "white");
    CTextureGroupsDlg dialog;
    dialog.show();
    // The item for MARBLE reads "Marble", but the browser's folder path keeps the folder's real
    // case.
    QTreeWidgetItem* pMarble = ChildItem(dialog.RootItem(), QStringLiteral("Marble"));
    QVERIFY(pMarble != nullptr);
    dialog.Tree()->setCurrentItem(pMarble);
    QCOMPARE(dialog.Thumbnails()->GetFolder(), catalog.Path(QStringLiteral("textures/MARBLE/")));
    QCOMPARE(dialog.Thumbnails()->GetCount(), 1);
    // Without a model the texture names keep their case.
    QCOMPARE(dialog.Thumbnails()->GetDisplayPath(0), catalog.Path(QStringLiteral("textures/MARBLE/Carrara.JPG")));
}

void TestTextureGroupsDlg::deleteGroup_data()
{
    QTest::addColumn<bool>("firstYes");
    QTest::addColumn<bool>("secondYes");
    QTest::addColumn<bool>("deleted");
    // Two confirmations are asked, and only Yes to both deletes the group.
    QTest::newRow("Yes Yes") << true << true << true;
    QTest::newRow("No") << false << true << false;
    QTest::newRow("Yes No") << true << false << false;
}

void TestTextureGroupsDlg::deleteGroup()
{
    QFETCH(bool, firstYes);
    QFETCH(bool, secondYes);
    QFETCH(bool, deleted);
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("textures/Wood"));
    catalog.WriteFile(QStringLiteral("textures/Wood/oak.jpg"), "oak");
    catalog.MakeFolder(QStringLiteral("textures/Stone"));
    CTextureGroupsDlg dialog;
    dialog.show();
    dialog.Tree()->setCurrentItem(ChildItem(dialog.RootItem(), QStringLiteral("Wood")));
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(firstYes ? QMessageBox::Yes : QMessageBox::No));
    answers.Add(CModalAnswerer::Press(secondYes ? QMessageBox::Yes : QMessageBox::No));
    QVERIFY(Click(&dialog, QStringLiteral("De&lete group")));
    // The first question is checked word for word.
    QCOMPARE(answers.MessageTexts().first(),
             QStringLiteral("Would you like to delete selected group and all it's textures?"));
    // The folder and the tree item go together: both removed or both kept.
    QCOMPARE(catalog.Exists(QStringLiteral("textures/Wood")), !deleted);
    QCOMPARE(ChildItem(dialog.RootItem(), QStringLiteral("Wood")) != nullptr, !deleted);
    // The other group is never touched.
    QVERIFY(catalog.Exists(QStringLiteral("textures/Stone")));
    if (deleted) {
        // After a deletion the root becomes current and the browser shows the textures folder.
        QCOMPARE(dialog.Tree()->currentItem(), dialog.RootItem());
        QCOMPARE(dialog.Thumbnails()->GetFolder(), catalog.Path(QStringLiteral("textures/")));
    }
}

void TestTextureGroupsDlg::addTexturesKeepsExistingFiles()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("textures/Wood"));
    // b.png already exists in the group, with other content than the source's.
    catalog.WriteFile(QStringLiteral("textures/Wood/b.png"), "kept");
    catalog.MakeFolder(QStringLiteral("source"));
    for (const char* pszName : { "a.jpg", "b.png", "c.gif" })
        catalog.WriteFile(QStringLiteral("source/") + QString::fromLatin1(pszName), "new");
    CTextureGroupsDlg dialog;
    dialog.show();
    dialog.Tree()->setCurrentItem(ChildItem(dialog.RootItem(), QStringLiteral("Wood")));
    CModalAnswerer answers;
    QStringList strFilters;
    // The queued answer picks three files from source and records the filters the file dialog
    // offered.
    answers.Add(AnswerFiles(catalog.Path(QStringLiteral("source")),
                            { QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("c.gif") },
                            &strFilters));
    QVERIFY(Click(&dialog, QStringLiteral("&Add textures...")));
    QCOMPARE(answers.Pending(), 0);
    // Two filters are offered: the image formats first, then all files.
    QCOMPARE(strFilters,
             (QStringList { QStringLiteral("All available formats (*.bmp *.gif *.jpeg *.jpg *.png *.tiff *.emf)"),
                            QStringLiteral("All files (*)") }));
    QCOMPARE(catalog.ReadFile(QStringLiteral("textures/Wood/a.jpg")), QByteArray("new"));
    // The existing b.png keeps its content; only the two new names are written.
    QCOMPARE(catalog.ReadFile(QStringLiteral("textures/Wood/b.png")), QByteArray("kept"));
    QCOMPARE(catalog.ReadFile(QStringLiteral("textures/Wood/c.gif")), QByteArray("new"));
    // Three thumbnails: a.jpg and c.gif copied in, b.png as it was.
    QCOMPARE(dialog.Thumbnails()->GetCount(), 3);
}

void TestTextureGroupsDlg::dropOnAGroupCopiesIntoIt()
{
    CatalogFixture catalog;
    catalog.MakeFolder(QStringLiteral("textures/Wood"));
    // The dropped file lies outside the textures folder.
    catalog.WriteFile(QStringLiteral("oak.jpg"), "oak");
    CTextureGroupsDlg dialog;
    dialog.show();
    CFolderTree* pTree = dialog.Tree();
    // The drop point is the Wood item's centre, in viewport coordinates.
    const QPoint pos = pTree->visualItemRect(ChildItem(dialog.RootItem(), QStringLiteral("Wood"))).center();
    CFileDragData data({ catalog.Path(QStringLiteral("oak.jpg")) });
    // An enter is sent before the drop, and no move event; the drop still lands on the Wood item.
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTree->viewport(), &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTree->viewport(), &drop);
    QCOMPARE(catalog.ReadFile(QStringLiteral("textures/Wood/oak.jpg")), QByteArray("oak"));
    // The copy marks its source in the drag data.
    QVERIFY(data.WasCopied(catalog.Path(QStringLiteral("oak.jpg"))));
}

void TestTextureGroupsDlg::deleteTexture()
{
    CatalogFixture catalog;
    catalog.WriteFile(QStringLiteral("textures/a.jpg"), "a");
    catalog.WriteFile(QStringLiteral("textures/b.jpg"), "b");
    CTextureGroupsDlg dialog;
    dialog.show();
    // (50, 50) lies in the first 100 x 100 cell, a.jpg, which sorts first.
    QTest::mouseClick(dialog.Thumbnails()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    CModalAnswerer answers;
    answers.Add(CModalAnswerer::Press(QMessageBox::Yes));
    QVERIFY(Click(&dialog, QStringLiteral("&Delete texture")));
    // There is one confirmation, and a Yes deletes only the selected texture.
    QCOMPARE(answers.MessageTexts(), QStringList { QStringLiteral("Would you like to delete selected texture?") });
    QVERIFY(!catalog.Exists(QStringLiteral("textures/a.jpg")));
    QVERIFY(catalog.Exists(QStringLiteral("textures/b.jpg")));
}

QTEST_MAIN(TestTextureGroupsDlg)
#include "tst_texturegroupsdlg.moc"
