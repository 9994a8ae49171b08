/*
 * Tests the texture-groups dialog of a template document. A fixture builds a textures folder with
 * three subfolders and a plain file. It can also open a two-cell template whose strings name
 * groups. The dialog is checked on its own for its listed texts, its check states and the names it
 * gives back in their order. It is also run through the document command, where a modal answerer
 * toggles rows and clicks a button while the dialog is open. Those tests then check the model's
 * strings, the modified flag, the single undo step, and the round trip through save and reload.
 */
#include "docview/CommandIds.h"
#include "docview/TemplateGroupsDlg.h"
#include "docview/TintoveraTemplateDoc.h"
#include "model/TemplateModel.h"

#include "CellTemplate.h"
#include "DocTestSupport.h"
#include "ModalAnswerer.h"
#include "ScriptedPrompter.h"

#include <QListWidget>
#include <QTest>

namespace {

// A template file that names no group, and a textures folder of three
// groups and a file.
struct GroupsFixture : DocFixture {
    // The dialog reads the global textures folder, so it is set here. The readme file checks that
    // a plain file is not listed: only the three subfolders appear, sorted as glass & lead, stone,
    // wood.
    GroupsFixture()
    {
        for (const char* pszGroup : { "stone", "wood", "glass & lead" })
            QDir().mkpath(Path(QStringLiteral("textures/") + QString::fromUtf8(pszGroup)));
        Write(QStringLiteral("textures/readme.txt"), "no group");
        g_folders.texturesFolder = Path(QStringLiteral("textures/"));
    }

    // Loads a packed two-cell body into a model, gives it the strings, and writes it as Cells.ctp.
    // It then opens that file as a document. It returns null if the load or the write fails, so
    // callers must check the pointer before using it.
    CTintoveraTemplateDoc* OpenTemplate(const QStringList& strings)
    {
        CTemplateModel model;
        if (!model.LoadFile(Write(QStringLiteral("empty.ctp"), PackedFile(TwoCellBody()))).Ok())
            return nullptr;
        model.SetStrings(strings);
        const QString strPath = Path(QStringLiteral("Cells.ctp"));
        if (!WriteModelFile(model, strPath))
            return nullptr;
        return Open(strPath);
    }
};

// Row texts in list order, which is the order the dialog shows them.
QStringList ItemTexts(const QListWidget* pList)
{
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts.append(pList->item(i)->text());
    return texts;
}

// A row counts as checked only when fully Qt::Checked; any other state gives false.
QList<bool> CheckStates(const QListWidget* pList)
{
    QList<bool> states;
    for (int i = 0; i < pList->count(); ++i)
        states.append(pList->item(i)->checkState() == Qt::Checked);
    return states;
}

// Toggles the check boxes of the listed rows as the keyboard does (the row
// made current, then Space), then clicks the button.
void Toggle(CTemplateGroupsDlg* pDialog, const QList<int>& rows)
{
    // The list gets focus first so Space is handled as a keyboard toggle of the current row. A row
    // listed twice is toggled twice and ends as it began.
    QListWidget* pList = pDialog->GroupList();
    pList->setFocus();
    for (const int nRow : rows) {
        pList->setCurrentRow(nRow);
        QTest::keyClick(pList, Qt::Key_Space);
    }
}

// Builds the answer the modal answerer runs on the open dialog. Any other modal is closed at once
// so the command can return. The texts are read before any toggle, so they show the list as the
// dialog opened. pTexts is captured as a pointer, so the caller's list must outlive the command
// run.
CModalAnswerer::Answer AnswerGroups(const QList<int>& rows, const QString& strButton, QStringList* pTexts = nullptr)
{
    return [rows, strButton, pTexts](QWidget* pModal) {
        auto* pDialog = qobject_cast<CTemplateGroupsDlg*>(pModal);
        if (pDialog == nullptr) {
            pModal->close();
            return;
        }
        if (pTexts != nullptr)
            *pTexts = ItemTexts(pDialog->GroupList());
        Toggle(pDialog, rows);
        CModalAnswerer::ClickButton(pDialog, strButton);
    };
}

} // namespace

class TestTemplateGroupsDlg : public QObject {
    Q_OBJECT

private slots:
    void listsTheGroupsCheckedWhereNamed_data();
    void listsTheGroupsCheckedWhereNamed();
    void checkedNamesKeepTheirOrder();
    void okMakesOneStepOfTheHistory();
    void cancelOrNoChangeMakesNoStep_data();
    void cancelOrNoChangeMakesNoStep();
};

// Each row gives the names the template holds, the list texts expected, and each list row's check
// state.
void TestTemplateGroupsDlg::listsTheGroupsCheckedWhereNamed_data()
{
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("checked");
    const QStringList groups { "glass & lead", "stone", "wood" };
    // With no names, the folder groups are listed in sorted order and none is checked.
    QTest::newRow("none named") << QStringList() << groups << QList<bool> { false, false, false };
    QTest::newRow("two named") << QStringList { "wood", "stone" } << groups << QList<bool> { false, true, true };
    // Letter case counts, as in the template's own test of a group.
    QTest::newRow("another case is another name")
        << QStringList { "Stone" } << (groups + QStringList { "Stone (not in the textures folder)" })
        << QList<bool> { false, false, false, true };
    // A named group missing from the folder gets one extra row with a suffix, even when named
    // twice. GetNamedGroups still returns the duplicate untouched.
    QTest::newRow("a name that is no group any more stays")
        << QStringList { "marble", "wood", "marble" }
        << (groups + QStringList { "marble (not in the textures folder)" }) << QList<bool> { false, false, true, true };
}

void TestTemplateGroupsDlg::listsTheGroupsCheckedWhereNamed()
{
    QFETCH(QStringList, named);
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, checked);
    // The fixture must exist before the dialog, which reads the folder when it is built.
    GroupsFixture fixture;
    CTemplateGroupsDlg dialog(named);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Texture groups"));
    QCOMPARE(ItemTexts(dialog.GroupList()), texts);
    QCOMPARE(CheckStates(dialog.GroupList()), checked);
    // Untouched, the dialog gives back what the template held.
    QCOMPARE(dialog.GetNamedGroups(), named);
}

// The rows here are 0 glass & lead, 1 stone, 2 wood and 3 marble, so wood, marble and stone start
// checked. Names still checked keep their first order. The newly checked glass & lead goes after
// them, and the unchecked marble is dropped.
void TestTemplateGroupsDlg::checkedNamesKeepTheirOrder()
{
    GroupsFixture fixture;
    CTemplateGroupsDlg dialog({ "wood", "marble", "stone" });
    // The dialog is shown and exposed so the key clicks reach a visible list.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // glass & lead on, marble (the last row) off, stone off and on again.
    Toggle(&dialog, { 0, 3, 1, 1 });
    QCOMPARE(CheckStates(dialog.GroupList()), (QList<bool> { true, true, true, false }));
    QCOMPARE(dialog.GetNamedGroups(), (QStringList { "wood", "stone", "glass & lead" }));
}

void TestTemplateGroupsDlg::okMakesOneStepOfTheHistory()
{
    CScriptedPrompter prompter;
    GroupsFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.OpenTemplate({});
    QVERIFY(pDocument != nullptr);
    QVERIFY(!pDocument->IsModified());
    CModalAnswerer answers;
    QStringList texts;
    // Rows 2 (wood) then 1 (stone) are checked from an empty template. The result below is stone,
    // wood, so new names follow list order, not click order.
    answers.Add(AnswerGroups({ 2, 1 }, QStringLiteral("&OK"), &texts));
    QVERIFY(pDocument->OnCommand(Cmd::kTemplateTextureGroups));
    // No answer is left over, so the dialog did open and was answered.
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(texts, (QStringList { "glass & lead", "stone", "wood" }));
    const QStringList chosen { "stone", "wood" };
    QCOMPARE(pDocument->GetModel()->GetStrings(), chosen);
    QVERIFY(pDocument->IsModified());
    // The whole change is one history step, so one undo restores the empty list and clears the
    // modified flag.
    QCOMPARE(pDocument->GetHistory().GetCount(), 1);

    pDocument->OnEditUndo();
    QCOMPARE(pDocument->GetModel()->GetStrings(), QStringList());
    QVERIFY(!pDocument->IsModified());
    pDocument->OnEditRedo();
    QCOMPARE(pDocument->GetModel()->GetStrings(), chosen);
    QVERIFY(pDocument->IsModified());

    // Saved in the file and read back from it.
    QVERIFY(pDocument->OnCommand(Cmd::kSave));
    QVERIFY(!pDocument->IsModified());
    CTemplateModel reread;
    QVERIFY(reread.LoadFile(pDocument->GetPathName()).Ok());
    QCOMPARE(reread.GetStrings(), chosen);
    // Only the groups dialog was seen; the save opened no other modal.
    QCOMPARE(answers.ModalsSeen(), 1);
}

// Two ways to leave the names as they were: Cancel after toggles, or OK after toggling row 0 on
// and off again.
void TestTemplateGroupsDlg::cancelOrNoChangeMakesNoStep_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("strButton");
    QTest::newRow("Cancel after checking") << QList<int> { 0, 2 } << QStringLiteral("&Cancel");
    QTest::newRow("OK on the same names") << QList<int> { 0, 0 } << QStringLiteral("&OK");
}

void TestTemplateGroupsDlg::cancelOrNoChangeMakesNoStep()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, strButton);
    CScriptedPrompter prompter;
    GroupsFixture fixture;
    CTintoveraTemplateDoc* pDocument = fixture.OpenTemplate({ "stone" });
    QVERIFY(pDocument != nullptr);
    CModalAnswerer answers;
    answers.Add(AnswerGroups(rows, strButton));
    // The template names stone only. Neither case may change the strings, set the modified flag or
    // add a history step.
    QVERIFY(pDocument->OnCommand(Cmd::kTemplateTextureGroups));
    QCOMPARE(answers.Pending(), 0);
    QCOMPARE(pDocument->GetModel()->GetStrings(), QStringList { "stone" });
    QVERIFY(!pDocument->IsModified());
    QCOMPARE(pDocument->GetHistory().GetCount(), 0);
}

QTEST_MAIN(TestTemplateGroupsDlg)
#include "tst_templategroupsdlg.moc"
