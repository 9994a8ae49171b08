#include "platform/MonoBitmap.h"

#include <QTest>

class TestMonoBitmap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colourImageFollowsThePixels();
};

void TestMonoBitmap::colourImageFollowsThePixels()
{
    CMonoBitmap mask;
    mask.Create(37, 5);
    // Pixels set before the colour image was ever asked for.
    mask.SetWhite(0, 0, true);
    QCOMPARE(mask.GetColourImage(), mask.GetImage().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(mask.GetColourImage().pixel(0, 0), qRgb(255, 255, 255));

    // Single pixels set while it is current, on both sides of a 32-bit word.
    mask.SetWhite(3, 2, true);
    mask.SetWhite(36, 4, true);
    mask.SetWhite(31, 1, true);
    mask.SetWhite(32, 1, true);
    mask.SetWhite(3, 2, false);
    mask.SetWhite(0, 0, false);
    QCOMPARE(mask.GetColourImage(), mask.GetImage().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(mask.GetColourImage().pixel(36, 4), qRgb(255, 255, 255));
    QCOMPARE(mask.GetColourImage().pixel(3, 2), qRgb(0, 0, 0));

    // Bits changed behind its back are converted again.
    mask.GetImage().fill(1);
    QCOMPARE(mask.GetColourImage().pixel(5, 3), qRgb(255, 255, 255));
    mask.SetWhite(5, 3, false);
    QCOMPARE(mask.GetColourImage(), mask.GetImage().convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(TestMonoBitmap)
#include "tst_monobitmap.moc"
