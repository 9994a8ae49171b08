/*
 * Checks that a CModelChange, wrapped by Begin and End around one edit of a CTemplateModel, can
 * undo and redo that edit exactly. Apply turns a word-based action into model calls. It also gives
 * the change what it must keep before the model loses it: mask pixels through NoteMaskPixel before
 * they are painted, deleted regions through TakeRegions, and the whole content through KeepContent
 * before a load. The table-driven test compares serialized ModelState bytes after every action,
 * undo and redo. The other tests cover what a pen stroke costs, pixels of a mask made during the
 * action, and whole-content replacement.
 */
#include "model/ModelChange.h"
#include "model/TemplateModel.h"

#include "CellTemplate.h"
#include "HelperChecks.h"
#include "ModelTestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Paints the mask along the line from (x0, y0) to (x1, y1), one pixel a
// step, as the pen does while the mouse moves.
void Stroke(CTemplateModel& model, CModelChange& change, QPoint from, QPoint to, bool bWhite)
{
    // The longer axis sets the count, so each step moves at most one pixel on either axis: (5, 5)
    // to (40, 5) gives 35 steps and 36 pixels, x = 5 to 40.
    const int nSteps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int i = 0; i <= nSteps; ++i) {
        // A zero-length stroke has nSteps 0, so t stays 0 and only the start pixel is painted,
        // with no division by zero.
        const double t = nSteps == 0 ? 0.0 : double(i) / nSteps;
        const int x = from.x() + static_cast<int>(std::lround(t * (to.x() - from.x())));
        const int y = from.y() + static_cast<int>(std::lround(t * (to.y() - from.y())));
        // Noted before SetWhite so the change sees the pixel as it was before this step; in the
        // other order it would be handed the new value.
        change.NoteMaskPixel(model, x, y);
        model.GetMask().SetWhite(x, y, bWhite);
    }
}

// One user action, written as words: "click x y", "deselect", "stroke x0 y0
// x1 y1 black|white", "create name", "add n", "remove n", "delete",
// "smooth", "correct", "texture n rrggbb", "groups name,name" (the texture
// groups the template names; "groups" alone names none), "load" (the other template).
[[nodiscard]] bool Apply(CTemplateModel& model, CModelChange& change, const QString& strAction,
                         const QString& strOtherTemplate)
{
    // Words are split on single spaces; word 0 is the verb, and its numbers and names follow at
    // fixed positions.
    const QStringList words = strAction.split(QLatin1Char(' '));
    const QString& strVerb = words.at(0);
    const auto number = [&words](int n) { return words.at(n).toInt(); };
    if (strVerb == QLatin1String("click")) {
        model.ToggleRegionAt(static_cast<float>(number(1)), static_cast<float>(number(2)));
    } else if (strVerb == QLatin1String("deselect")) {
        model.DeselectAllRegions();
    } else if (strVerb == QLatin1String("stroke")) {
        Stroke(model, change, QPoint(number(1), number(2)), QPoint(number(3), number(4)),
               words.at(5) == QLatin1String("white"));
    } else if (strVerb == QLatin1String("create")) {
        model.CreateAreaFromSelection(words.at(1));
    } else if (strVerb == QLatin1String("add")) {
        model.AddSelectionToArea(number(1));
    } else if (strVerb == QLatin1String("remove")) {
        model.RemoveSelectionFromAreas(number(1));
    } else if (strVerb == QLatin1String("delete")) {
        // The removed regions come back with their indices in taken, and ownership moves into the
        // change so it holds them for Undo.
        std::vector<std::pair<int, std::unique_ptr<CRegion>>> taken;
        model.DeleteSelectedRegions(&taken);
        change.TakeRegions(std::move(taken));
    } else if (strVerb == QLatin1String("smooth")) {
        // Toggles smooth lines; turning them on also turns correction mode off, so after this
        // action the two are never both on.
        model.SetSmoothLines(!model.IsSmoothLines());
        if (model.IsSmoothLines())
            model.SetCorrectionMode(false);
    } else if (strVerb == QLatin1String("correct")) {
        // Correction mode and smooth lines end up opposite: entering correction turns smooth lines
        // off, and leaving it turns them on.
        model.SetCorrectionMode(!model.IsCorrectionMode());
        model.SetSmoothLines(!model.IsCorrectionMode());
    } else if (strVerb == QLatin1String("texture")) {
        // The hex colour gets a full alpha byte, so "ff0000" becomes 0xffff0000.
        model.SetAreaImage(number(1), SolidTexture(0xff000000u | words.at(2).toUInt(nullptr, 16)));
    } else if (strVerb == QLatin1String("groups")) {
        // A bare "groups" gives an empty list; "wood,stone" gives two names.
        model.SetStrings(words.size() > 1 ? words.at(1).split(QLatin1Char(',')) : QStringList());
    } else if (strVerb == QLatin1String("load")) {
        // The change keeps the current content before LoadFile replaces it; called after the load,
        // it would keep the loaded template instead.
        change.KeepContent(model);
        HELPER_VERIFY(model.LoadFile(strOtherTemplate));
    } else {
        HELPER_FAIL(qPrintable(QStringLiteral("unknown action ") + strAction));
    }
    // Every recognised verb ends here; the caller checks the result with QVERIFY.
    return true;
}

} // namespace

// QtTest runs each private slot as one test, and a slot ending in _data supplies the rows for the
// slot of the same name without it.
class TestModelChange : public QObject {
    Q_OBJECT

private slots:
    void undoneAndRedoneSequencesGiveTheSameBytes_data();
    void undoneAndRedoneSequencesGiveTheSameBytes();
    void strokeKeepsOnlyThePixelsItChanged();
    void strokeOverALargeMaskCostsKilobytes();
    void pixelsOfAnotherMaskAreNoChange();
    void contentReplacementKeepsWhatItReplaced();
    void undoneReplacementShowsItsOwnOutlines();
};

void TestModelChange::undoneAndRedoneSequencesGiveTheSameBytes_data()
{
    // A 300 x 200 template of 3 x 2 cells; the cells' regions lie 3 pixels
    // inside the lines, so (12, 30) is in cell 0's mask cell and in no region.
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("clicks and area commands")
        << QStringList { "click 50 50", "click 150 50",  "create Pair", "click 50 50",
                         "remove 6",    "click 250 150", "add 6",       "deselect" };
    // Clicking (12, 30), inside a mask cell but in no region, is the click that makes a region
    // here; deleting it then gives TakeRegions something to hold.
    QTest::newRow("click that makes a region, then deleted")
        << QStringList { "click 12 30", "click 150 50", "delete", "click 12 30", "create Edge", "click 250 150" };
    // Correction mode is on while the black strokes draw along y = 55 to split cells; the short
    // white stroke then erases x 130 to 140 of the second line again.
    QTest::newRow("pen strokes split a cell, then clicks") << QStringList { "correct",
                                                                            "stroke 5 55 110 55 black",
                                                                            "stroke 120 55 190 55 black",
                                                                            "stroke 130 55 140 55 white",
                                                                            "correct",
                                                                            "click 12 30",
                                                                            "click 12 80",
                                                                            "create Halves" };
    // Each action in this row only switches a selection or a mode, yet each must still change
    // ModelState and leave a non-empty change.
    QTest::newRow("switches between selections")
        << QStringList { "click 50 50", "smooth", "click 150 140", "smooth", "correct", "correct", "deselect" };
    // "load" swaps in the 320 x 240 template of 2 x 2 cells written by the test, so the later
    // textures apply to its areas.
    QTest::newRow("textures and template replacement")
        << QStringList { "texture 0 ff0000", "texture 1 0000ff", "texture 0 00ff00", "load",
                         "texture 2 ff8000", "texture 0 123456" };
    QTest::newRow("texture groups named, changed and emptied")
        << QStringList { "groups stone", "click 50 50", "groups wood,stone", "create Pair",
                         "groups",       "load",        "groups glass" };
    QTest::newRow("everything mixed") << QStringList {
        "click 50 50",  "texture 0 ff0000", "create First",     "correct", "stroke 20 20 80 90 black",
        "correct",      "click 12 30",      "delete",           "load",    "click 50 50",
        "click 200 50", "create Second",    "texture 4 00ff00", "smooth",  "delete"
    };
}

void TestModelChange::undoneAndRedoneSequencesGiveTheSameBytes()
{
    QFETCH(QStringList, actions);
    // The other template's file lives in a temporary directory that is removed when dir leaves
    // scope at the end of the test.
    QTemporaryDir dir;
    const QString strOther = dir.filePath(QStringLiteral("Other.ctp"));
    {
        // This scope frees the other model once its file is written; only the file is needed by
        // "load".
        CTemplateModel other;
        BuildCellTemplate(other, QSize(320, 240), 2, 2);
        QVERIFY(WriteModelFile(other, strOther));
    }
    CTemplateModel model;
    model.SetDocumentKind(CTemplateModel::kindTemplate);
    BuildCellTemplate(model, QSize(300, 200), 3, 2);

    std::vector<std::unique_ptr<CModelChange>> changes;
    // states[i] is the model before action i and states[i + 1] after it, so states holds one more
    // entry than changes.
    QList<QByteArray> states { ModelState(model) };
    for (const QString& strAction : std::as_const(actions)) {
        auto pChange = std::make_unique<CModelChange>();
        // End comes after every model call of the action and before the state is taken for
        // comparison.
        pChange->Begin(model);
        QVERIFY(Apply(model, *pChange, strAction, strOther));
        pChange->End(model);
        const QByteArray state = ModelState(model);
        // Every action here changes something, and the change knows it.
        QVERIFY2(state != states.last(), qPrintable(strAction));
        QVERIFY2(!pChange->IsEmpty(), qPrintable(strAction));
        states.append(state);
        changes.push_back(std::move(pChange));
    }
    // Twice back and forth: what a change holds while undone must serve again.
    for (int nRound = 0; nRound < 2; ++nRound) {
        // Undo runs newest first, and each change must leave the model in the state recorded
        // before its action.
        for (int i = int(changes.size()) - 1; i >= 0; --i) {
            changes[std::size_t(i)]->Undo(model);
            QVERIFY2(ModelState(model) == states.at(i), qPrintable(QStringLiteral("undo of ") + actions.at(i)));
        }
        // Redo then runs oldest first, back up to the final state.
        for (int i = 0; i < int(changes.size()); ++i) {
            changes[std::size_t(i)]->Redo(model);
            QVERIFY2(ModelState(model) == states.at(i + 1), qPrintable(QStringLiteral("redo of ") + actions.at(i)));
        }
    }
}

void TestModelChange::strokeKeepsOnlyThePixelsItChanged()
{
    CTemplateModel model;
    model.GetMask().Create(64, 64);
    // fill(1) makes every pixel white, as the count of 64 * 64 white pixels after Undo shows.
    model.GetMask().GetImage().fill(1);
    CModelChange change;
    change.Begin(model);
    // Drawn and erased again within the stroke: no change at all.
    Stroke(model, change, QPoint(5, 5), QPoint(40, 5), false);
    Stroke(model, change, QPoint(5, 5), QPoint(40, 5), true);
    // The black stroke and the white one covered the same 36 pixels and left the mask as it began,
    // so End finds nothing changed.
    change.End(model);
    QVERIFY(change.IsEmpty());
    QVERIFY(change.GetChangedPixels().isEmpty());

    CModelChange drawn;
    drawn.Begin(model);
    Stroke(model, drawn, QPoint(5, 5), QPoint(40, 5), false);
    // Whitening x 30 to 40 again leaves x 5 to 29 black: 36 drawn minus 11 restored is 25 pixels,
    // the region (5, 5, 25, 1).
    Stroke(model, drawn, QPoint(30, 5), QPoint(40, 5), true);
    // A pixel off the mask is nothing to keep.
    drawn.NoteMaskPixel(model, 64, 3);
    drawn.End(model);
    QCOMPARE(model.GetMask().CountWhite(), qint64(64 * 64 - 25));
    QCOMPARE(drawn.GetChangedPixels(), QRegion(5, 5, 25, 1));
    drawn.Undo(model);
    QCOMPARE(model.GetMask().CountWhite(), qint64(64 * 64));
    drawn.Redo(model);
    // Redo brings back only the kept pixels: x 29 is black again and x 30 stays white.
    QVERIFY(!model.GetMask().IsWhite(29, 5));
    QVERIFY(model.GetMask().IsWhite(30, 5));
}

void TestModelChange::strokeOverALargeMaskCostsKilobytes()
{
    CTemplateModel model;
    model.GetMask().Create(4000, 3000);
    model.GetMask().GetImage().fill(1);
    // A deep copy of the starting mask, to compare with after Undo.
    const QImage before = model.GetMask().GetImage().copy();
    CModelChange change;
    change.Begin(model);
    // Corner to corner, and across the whole width.
    Stroke(model, change, QPoint(0, 0), QPoint(3999, 2999), false);
    Stroke(model, change, QPoint(0, 1500), QPoint(3999, 1500), false);
    change.End(model);
    // Nearly 8000 pixels, a byte or two each; a copy of the mask would be 1.5 MB.
    QVERIFY2(change.GetSize() < 16 * 1024, qPrintable(QString::number(change.GetSize())));
    QCOMPARE(change.GetChangedPixels().boundingRect(), QRect(0, 0, 4000, 3000));
    change.Undo(model);
    QVERIFY(model.GetMask().GetImage() == before);
}

void TestModelChange::pixelsOfAnotherMaskAreNoChange()
{
    // Begun without a mask; the pixels are noted on one made during the action.
    CTemplateModel model;
    CModelChange change;
    // Begin sees a model with no mask, so pixels noted later belong to a mask the change did not
    // start with.
    change.Begin(model);
    model.GetMask().Create(8, 8);
    Stroke(model, change, QPoint(0, 3), QPoint(7, 3), true);
    change.End(model);
    // The 8 pixels noted on the new mask do not count as a change.
    QVERIFY(change.IsEmpty());
    change.Undo(model);
    // Undo leaves the new mask alone: its row 3 stays white, 8 pixels.
    QCOMPARE(model.GetMask().CountWhite(), qint64(8));
}

void TestModelChange::contentReplacementKeepsWhatItReplaced()
{
    CTemplateModel model;
    model.SetDocumentKind(CTemplateModel::kindMosavelle);
    BuildCellTemplate(model, QSize(200, 100), 2, 1);
    model.SetAreaImage(0, SolidTexture(qRgb(255, 0, 0)));
    const QByteArray before = ModelState(model);
    CModelChange change;
    change.Begin(model);
    // KeepContent must come before Clear so the change holds the content Clear throws away.
    change.KeepContent(model);
    model.Clear();
    change.End(model);
    QVERIFY(change.ChangesContent());
    QVERIFY(change.ChangesWholePicture());
    // The mask and the fill it keeps are what it costs.
    QVERIFY(change.GetSize() >= 200 * 100 / 8 + 16 * 16 * 4);
    change.Undo(model);
    QCOMPARE(ModelState(model), before);
    // The document kind is checked on its own, besides the state bytes.
    QCOMPARE(model.GetDocumentKind(), int(CTemplateModel::kindMosavelle));
    change.Redo(model);
    // Redo repeats the Clear: width 0 and no areas.
    QCOMPARE(model.GetWidth(), 0);
    QCOMPARE(model.GetAreaCount(), 0);
}

// The view keeps the strokes of the outlines between renders: the content
// swapped back by an undo must not show the strokes of what replaced it.
void TestModelChange::undoneReplacementShowsItsOwnOutlines()
{
    // Renders onto a green 200 x 100 picture, so any outline stroke that is left over or missing
    // shows up as a pixel difference.
    const auto render = [](CTemplateModel& model) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QPainter painter(&picture);
        model.Render(painter, false);
        return picture;
    };
    CTemplateModel model;
    model.SetDocumentKind(CTemplateModel::kindMosavelle);
    BuildCellTemplate(model, QSize(200, 100), 2, 1);
    const QImage before = render(model);
    CModelChange change;
    change.Begin(model);
    change.KeepContent(model);
    model.Clear();
    // Three cells in place of two give different outlines, so the renders before and after the
    // replacement must differ.
    BuildCellTemplate(model, QSize(200, 100), 3, 1);
    change.End(model);
    const QImage replaced = render(model);
    QVERIFY(replaced != before);
    change.Undo(model);
    QCOMPARE(render(model), before);
    change.Redo(model);
    QCOMPARE(render(model), replaced);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestModelChange)
#include "tst_modelchange.moc"
