/*
 * Checks that CRunRegion turns horizontal runs, each a row y with a first and last x, into the
 * same rectangle bands whichever way the region is built. It can be built all at once with
 * FromRuns, row by row through Begin, AddRow or RepeatRow and Finish, or from the RGNDATA that
 * RegionData makes, loaded with CRgn::CreateFromData. Results are compared as whole QRect lists
 * from GetRects, so the order and count of bands matter. A last test checks that building from no
 * runs fails and leaves the target region unchanged.
 */
#include "platform/Rgn.h"
#include "platform/RunRegion.h"

#include <QTest>

#include <algorithm>

namespace {

// Turns each {y, first x, last x} triple into a Run in that order; every inner list must hold at
// least three values.
QList<CRunRegion::Run> Runs(const QList<QList<int>>& runs)
{
    QList<CRunRegion::Run> list;
    for (const QList<int>& run : runs)
        list.append(CRunRegion::Run { run.at(0), run.at(1), run.at(2) });
    return list;
}

// Left, top, right, bottom, right and bottom exclusive.
QList<QRect> Rects(const QList<QList<int>>& rects)
{
    QList<QRect> list;
    // QRect's two-point form is inclusive, so one is taken off right and bottom: {1, 0, 6, 5}
    // becomes QRect(1, 0, 5, 5).
    for (const QList<int>& r : rects)
        list.append(QRect(QPoint(r.at(0), r.at(1)), QPoint(r.at(2) - 1, r.at(3) - 1)));
    return list;
}

// The region of the runs given row by row, every row from the first to the
// last; with bRepeat a row with the spans of the row above is given as a repeat.
bool RowByRow(const QList<CRunRegion::Run>& runs, bool bRepeat, CRgn& rgn)
{
    // The runs must be non-empty and ordered by y, since the first and last runs give the row
    // range.
    const int nFirstY = runs.constFirst().nY;
    const int nLastY = runs.constLast().nY;
    CRunRegion region;
    // Begin is told the whole row range and the total run count before any row is added.
    region.Begin(nFirstY, nLastY, runs.size());
    // Only x extents are compared, because the two rows being compared always lie at different y.
    const auto sameSpans = [](const QList<CRunRegion::Run>& a, const QList<CRunRegion::Run>& b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                          [](const CRunRegion::Run& r, const CRunRegion::Run& q) {
                              return r.nFirstX == q.nFirstX && r.nLastX == q.nLastX;
                          });
    };
    QList<CRunRegion::Run> above;
    for (int nY = nFirstY; nY <= nLastY; ++nY) {
        QList<CRunRegion::Run> row;
        // Each row is gathered by scanning every run, so a y with no runs yields an empty row,
        // which is still added.
        for (const CRunRegion::Run& run : runs) {
            if (run.nY == nY)
                row.append(run);
        }
        // An empty row never counts as a repeat. Because above changes only on AddRow, it keeps
        // the spans across a chain of repeats, and an empty row clears it.
        if (bRepeat && !row.isEmpty() && sameSpans(row, above)) {
            region.RepeatRow(nY);
            continue;
        }
        // For an empty row this may pass a null pointer with a count of zero, the same call that
        // noRunsLeaveTheRegionAlone makes directly.
        region.AddRow(nY, row.constData(), row.size());
        above = row;
    }
    return region.Finish(rgn);
}

} // namespace

class TestRunRegion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bands_data();
    void bands();
    void noRunsLeaveTheRegionAlone();
};

void TestRunRegion::bands_data()
{
    QTest::addColumn<QList<QList<int>>>("runs");  // y, first x, last x
    QTest::addColumn<QList<QList<int>>>("bands"); // left, top, right, bottom

    // Runs spanning x 2..4 on rows 1..3 are expected as a single rect covering x 1..5 and y 0..4.
    QTest::newRow("alike rows are one band")
        << QList<QList<int>> { { 1, 2, 4 }, { 2, 2, 4 }, { 3, 2, 4 } } << QList<QList<int>> { { 1, 0, 6, 5 } };
    QTest::newRow("a changed row starts a band")
        << QList<QList<int>> { { 1, 2, 4 }, { 2, 2, 6 } } << QList<QList<int>> { { 1, 0, 6, 2 }, { 1, 2, 8, 4 } };
    QTest::newRow("a row without runs ends the band")
        << QList<QList<int>> { { 1, 2, 4 }, { 3, 2, 4 } } << QList<QList<int>> { { 1, 0, 6, 2 }, { 1, 3, 6, 5 } };
    QTest::newRow("a band joins only the band right above")
        << QList<QList<int>> { { 1, 2, 4 }, { 2, 2, 6 }, { 3, 2, 4 } }
        << QList<QList<int>> { { 1, 0, 6, 2 }, { 1, 2, 8, 3 }, { 1, 3, 6, 5 } };
    // The runs cover x 0..1 and 3..3, with x 2 empty; the expected result is one rect, not two.
    QTest::newRow("a one-pixel gap before the row's last pixel is bridged")
        << QList<QList<int>> { { 0, 0, 1 }, { 0, 3, 3 } } << QList<QList<int>> { { -1, -1, 5, 2 } };
    // Here the gaps at x 1 and x 3 are both one pixel wide, but only the one at x 3, next to the
    // row's last pixel 4, is expected to close.
    QTest::newRow("a one-pixel gap elsewhere stays open") << QList<QList<int>> { { 0, 0, 0 }, { 0, 2, 2 }, { 0, 4, 4 } }
                                                          << QList<QList<int>> { { -1, -1, 1, 2 }, { 2, -1, 6, 2 } };
    QTest::newRow("a wide gap keeps them apart")
        << QList<QList<int>> { { 0, 0, 1 }, { 0, 5, 6 } } << QList<QList<int>> { { -1, -1, 3, 2 }, { 4, -1, 8, 2 } };
    QTest::newRow("rows of two runs alike") << QList<QList<int>> { { 4, 0, 1 }, { 4, 5, 6 }, { 5, 0, 1 }, { 5, 5, 6 } }
                                            << QList<QList<int>> { { -1, 3, 3, 7 }, { 4, 3, 8, 7 } };
}

// Every way of building the region gives the same canonical bands, and they
// are the region of the runs' RGNDATA.
void TestRunRegion::bands()
{
    QFETCH(QList<QList<int>>, runs);
    QFETCH(QList<QList<int>>, bands);
    const QList<CRunRegion::Run> input = Runs(runs);
    const QList<QRect> expected = Rects(bands);

    CRunRegion region;
    CRgn fromRuns;
    // FromRuns is checked first; its result is the reference the other two ways of building must
    // match.
    QVERIFY(region.FromRuns(input, fromRuns));
    QCOMPARE(fromRuns.GetRects(), expected);
    // The QRegion must hold exactly as many rectangles as there are expected bands, so no band may
    // be split.
    QCOMPARE(fromRuns.GetRegion().rectCount(), static_cast<int>(expected.size()));

    // Both modes must give the same bands, so RepeatRow has to stand for exactly the spans of the
    // row above.
    for (const bool bRepeat : { false, true }) {
        CRgn rgn;
        QVERIFY(RowByRow(input, bRepeat, rgn));
        QCOMPARE(rgn.GetRects(), expected);
    }

    CRgn fromData;
    // The RGNDATA built from the same runs must load into the same canonical bands.
    QVERIFY(fromData.CreateFromData(CRunRegion::RegionData(input)));
    QCOMPARE(fromData.GetRects(), expected);
}

void TestRunRegion::noRunsLeaveTheRegionAlone()
{
    CRgn rgn;
    // The region holds one rect with exclusive right and bottom, which GetRects reports as
    // QRect(1, 2, 2, 2).
    rgn.CreateRectRgn(1, 2, 3, 4);
    CRunRegion region;
    // With no runs FromRuns fails, and the row-by-row path below fails too when every row added is
    // empty.
    QVERIFY(!region.FromRuns({}, rgn));
    region.Begin(0, 1, 0);
    region.AddRow(0, nullptr, 0);
    region.AddRow(1, nullptr, 0);
    QVERIFY(!region.Finish(rgn));
    // Neither failure may touch the region, so the original rectangle must still be there.
    QCOMPARE(rgn.GetRects(), QList<QRect> { QRect(1, 2, 2, 2) });
}

QTEST_MAIN(TestRunRegion)
#include "tst_runregion.moc"
