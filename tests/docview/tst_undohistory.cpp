/*
 * Tests CUndoHistory on its own, with CModelChange steps recorded against a bare CTemplateModel.
 * It checks how the modified flag follows the saved position, the order of undo and redo with
 * branching, and the memory bound that drops the oldest steps. Undo and Redo move the position and
 * return the change, and the history keeps ownership of it. Applying the change to the model is
 * left to the caller, as the memory test does with Undo(model).
 */
#include "docview/UndoHistory.h"
#include "model/ModelChange.h"
#include "model/TemplateModel.h"

#include <QTest>

#include <memory>

namespace {

// A change that draws nLength mask pixels black along row y.
std::unique_ptr<CModelChange> DrawnRow(CTemplateModel& model, int y, int nLength)
{
    // NoteMaskPixel comes before each pixel is set black, so the change can record the pixel
    // before it alters; Begin and End bracket the edit.
    auto pChange = std::make_unique<CModelChange>();
    pChange->Begin(model);
    for (int x = 0; x < nLength; ++x) {
        pChange->NoteMaskPixel(model, x, y);
        model.GetMask().SetWhite(x, y, false);
    }
    pChange->End(model);
    return pChange;
}

CTemplateModel& WhiteModel(CTemplateModel& model)
{
    // A 256 x 64 mask, filled so that the tests find its pixels white before any row is drawn.
    model.GetMask().Create(256, 64);
    model.GetMask().GetImage().fill(1);
    return model;
}

} // namespace

class TestUndoHistory : public QObject {
    Q_OBJECT

private slots:
    void modifiedFollowsTheSavedPosition_data();
    void modifiedFollowsTheSavedPosition();
    void stepsAreUndoneAndRedoneInOrder();
    void memoryBoundDropsTheOldestSteps();
};

// Each script character is one step and each expected character the flag after it; for example
// "eseuu" gives 1, 0 after the save, 1, 0 on undoing back to the saved state, and 1 on undoing
// past it.
void TestUndoHistory::modifiedFollowsTheSavedPosition_data()
{
    // e: an edit that marks the document, n: one that does not (a deselect),
    // s: saved, u: undo, r: redo, f: changed outside the history.
    QTest::addColumn<QString>("strScript");
    QTest::addColumn<QString>("strModified");
    QTest::newRow("edit, save, edit, undo, undo") << "eseuu"
                                                  << "10101";
    QTest::newRow("back to the saved state by redo") << "eesuurr"
                                                     << "1101110";
    QTest::newRow("branch drops the saved state") << "eesueur"
                                                  << "1101111";
    // Steps pushed as not marking leave the document saved, even when they are undone.
    QTest::newRow("unmarked steps leave it saved") << "snnuue"
                                                   << "000001";
    QTest::newRow("unmarked among marked") << "sneuu"
                                           << "00100";
    // A new history counts as saved at its start, so undoing the only edit clears the flag.
    QTest::newRow("a fresh history is saved") << "eur"
                                              << "101";
    // ForgetSaved leaves no saved position, so neither undo nor redo clears the flag.
    QTest::newRow("changed outside the history") << "efur"
                                                 << "1111";
    // Saving after one undo makes position 1 the saved one, and redo to position 2 marks it again.
    QTest::newRow("saved after undo") << "eeusr"
                                      << "11101";
}

void TestUndoHistory::modifiedFollowsTheSavedPosition()
{
    QFETCH(QString, strScript);
    QFETCH(QString, strModified);
    CTemplateModel model;
    WhiteModel(model);
    CUndoHistory history;
    QString strSeen;
    int nRow = 0;
    for (const QChar c : strScript) {
        switch (c.toLatin1()) {
        case 'e':
            // Each edit draws its own row, so no two changes touch the same pixels.
            history.Push(DrawnRow(model, nRow++, 3), QStringLiteral("edit"), true);
            break;
        case 'n':
            // An empty change pushed with false, the kind of step that does not mark the document.
            history.Push(std::make_unique<CModelChange>(), QStringLiteral("deselect"), false);
            break;
        case 's':
            history.MarkSaved();
            break;
        case 'u':
            QVERIFY(history.Undo() != nullptr);
            break;
        case 'r':
            QVERIFY(history.Redo() != nullptr);
            break;
        case 'f':
            history.ForgetSaved();
            break;
        default:
            QFAIL("unknown step");
        }
        strSeen += history.IsModified() ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(strSeen, strModified);
}

void TestUndoHistory::stepsAreUndoneAndRedoneInOrder()
{
    CTemplateModel model;
    WhiteModel(model);
    CUndoHistory history;
    QVERIFY(!history.CanUndo());
    QVERIFY(!history.CanRedo());
    QVERIFY(history.Undo() == nullptr);
    history.Push(DrawnRow(model, 0, 5), QStringLiteral("first"), true);
    history.Push(DrawnRow(model, 1, 5), QStringLiteral("second"), true);
    QCOMPARE(history.GetUndoName(), QStringLiteral("second"));
    CModelChange* pSecond = history.Undo();
    QVERIFY(pSecond != nullptr);
    QCOMPARE(history.GetUndoName(), QStringLiteral("first"));
    QCOMPARE(history.GetRedoName(), QStringLiteral("second"));
    QVERIFY(history.Undo() != nullptr);
    QVERIFY(!history.CanUndo());
    QVERIFY(history.Undo() == nullptr);
    QVERIFY(history.Redo() != nullptr);
    // Redo hands back the same object that Undo gave out, since the history still owns it.
    QCOMPARE(history.Redo(), pSecond);
    QVERIFY(history.Redo() == nullptr);
    // A new step after an undo drops the undone ones.
    history.Undo();
    history.Push(DrawnRow(model, 2, 5), QStringLiteral("third"), true);
    QCOMPARE(history.GetCount(), 2);
    QVERIFY(!history.CanRedo());
    QCOMPARE(history.GetUndoName(), QStringLiteral("third"));
}

void TestUndoHistory::memoryBoundDropsTheOldestSteps()
{
    CTemplateModel model;
    WhiteModel(model);
    // The size of one 200-pixel row change, measured on a change that is then thrown away.
    const qint64 nStepSize = DrawnRow(model, 63, 200)->GetSize();
    // Room for two and a half steps.
    CUndoHistory history(nStepSize * 5 / 2);
    // Saved at the empty start; dropping the first step loses that position, so the history stays
    // modified.
    history.MarkSaved();
    for (int i = 0; i < 5; ++i) {
        history.Push(DrawnRow(model, i, 200), QStringLiteral("row %1").arg(i), true);
        QVERIFY(history.GetSize() <= history.GetLimit());
    }
    QCOMPARE(history.GetCount(), 2);
    QCOMPARE(history.GetPosition(), 2);
    QCOMPARE(history.GetUndoName(), QStringLiteral("row 4"));
    // Each Undo returns the change for the caller to apply, restoring rows 4 and 3 to white.
    history.Undo()->Undo(model);
    history.Undo()->Undo(model);
    QVERIFY(!history.CanUndo());
    QCOMPARE(history.GetRedoName(), QStringLiteral("row 3"));
    // Rows 0 to 2 stay drawn: their steps are gone, and with them the saved state.
    QVERIFY(!model.GetMask().IsWhite(0, 2));
    QVERIFY(model.GetMask().IsWhite(0, 3));
    QVERIFY(history.IsModified());
    // A step larger than the whole bound is not kept at all.
    CUndoHistory tight(nStepSize / 2);
    tight.Push(DrawnRow(model, 10, 200), QStringLiteral("large"), true);
    QCOMPARE(tight.GetCount(), 0);
    QCOMPARE(tight.GetSize(), qint64(0));
    QVERIFY(!tight.CanUndo());
}

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_undohistory.moc"
