/*
 * Checks the banner bar widget: its images are JPEGs of the bar's fixed height, it has a
 * two-second "BannerTimer", each OnTimer call moves to the next decodable image and wraps around,
 * and the image is centred by rounding down. The helpers send synthetic mouse events straight to
 * the widget. They also compare grabbed pixels with decoded files. The click tests register
 * CUrlCatcher as the https handler of QDesktopServices, so an opened address is recorded instead
 * of reaching a browser. Each click test removes the handler again before checking the result.
 */
#include "app/BannerBar.h"

#include <QDesktopServices>
#include <QImageReader>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {

const QString kBanner152 = QStringLiteral(":/banners/banner152.jpg");
const QString kBanner153 = QStringLiteral(":/banners/banner153.jpg");
const QString kBanner154 = QStringLiteral(":/banners/banner154.jpg");

// What the bar shows where its current image lies.
QImage Shown(CBannerBar& bar)
{
    // Both sides go through Format_RGB32 so that a decoded JPEG and a widget grab compare pixel by
    // pixel. The crop keeps only the image rectangle, so the background beside it does not count.
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(bar.GetImageRect());
}

QImage Expected(const QString& strPath)
{
    return QImage(strPath).convertToFormat(QImage::Format_RGB32);
}

void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& point, Qt::MouseButton button = Qt::NoButton)
{
    // A move event reports no held buttons, while a press reports the pressed button in its button
    // state. The global position is derived from the widget so the event is consistent with the
    // local point.
    QMouseEvent event(type, point, widget.mapToGlobal(point), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    // sendEvent delivers synchronously, so the cursor or the opened address can be checked on the
    // next line without running the event loop.
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

// Receives the addresses the banner asks the desktop to open.
class CUrlCatcher : public QObject {
    Q_OBJECT

public slots:
    void Open(const QUrl& url) { m_urls.append(url); }

public:
    // Addresses in the order the handler received them; tests compare the whole list, so a
    // duplicate open would show up as a second entry.
    QList<QUrl> m_urls;
};

class TestBannerBar : public QObject {
    Q_OBJECT

private slots:
    void imagesAreOursAndSixtyHigh();
    void ticksShowTheImagesInTurn_data();
    void ticksShowTheImagesInTurn();
    void imageIsCentredRoundingDown_data();
    void imageIsCentredRoundingDown();
    void handCursorOnlyOverTheImage();
    void clickOnTheImageOpensTheWebPage_data();
    void clickOnTheImageOpensTheWebPage();
    void withoutImagesOnlyTheBackgroundShows();
};

void TestBannerBar::imagesAreOursAndSixtyHigh()
{
    // Every built-in banner must decode as JPEG and be exactly kHeight pixels high, the same value
    // the bar's own height is checked against below.
    for (const QString& strPath : CBannerBar::DefaultImagePaths()) {
        QImageReader reader(strPath);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size().height(), CBannerBar::kHeight);
    }
    CBannerBar bar;
    QCOMPARE(bar.height(), 60);
    const QTimer* pTimer = bar.findChild<QTimer*>("BannerTimer");
    QVERIFY(pTimer != nullptr);
    QVERIFY(pTimer->isActive());
    QCOMPARE(pTimer->interval(), 2000);
}

void TestBannerBar::ticksShowTheImagesInTurn_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("expectedInTurn");

    // Three default banners shown four times proves the wrap: the fourth tick is back at
    // banner152.
    QTest::newRow("the program's banners")
        << CBannerBar::DefaultImagePaths() << QStringList { kBanner152, kBanner153, kBanner154, kBanner152 };
    // An image that cannot be decoded is left out of the rotation.
    QTest::newRow("broken image skipped") << QStringList { kBanner152, "/no/such/banner.jpg", kBanner154 }
                                          << QStringList { kBanner152, kBanner154, kBanner152, kBanner154 };
}

void TestBannerBar::ticksShowTheImagesInTurn()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, expectedInTurn);

    // Index 0 is read before any tick, so the first decodable path is what a new bar shows. With
    // the broken middle path the cycle is 152, 154, 152, 154.
    CBannerBar bar(nullptr, paths);
    bar.resize(600, CBannerBar::kHeight);
    for (qsizetype i = 0; i < expectedInTurn.size(); ++i) {
        if (i > 0)
            bar.OnTimer();
        QVERIFY2(Shown(bar) == Expected(expectedInTurn.at(i)), qPrintable(QStringLiteral("tick %1").arg(i)));
    }
}

void TestBannerBar::imageIsCentredRoundingDown_data()
{
    QTest::addColumn<int>("nBarWidth");
    QTest::addColumn<int>("nExpectedLeft");

    // The banners are 468 pixels wide.
    QTest::newRow("even space") << 600 << 66;
    QTest::newRow("odd space") << 601 << 66;
    QTest::newRow("exact fit") << 468 << 0;
    // A bar narrower than the image gives a negative left edge. 300 gives -168 / 2 = -84. 301
    // gives -167 / 2 = -83.5, which must become -84: rounding down, not toward zero, which would
    // give -83.
    QTest::newRow("narrower bar, even") << 300 << -84;
    QTest::newRow("narrower bar, odd") << 301 << -84;
}

void TestBannerBar::imageIsCentredRoundingDown()
{
    QFETCH(int, nBarWidth);
    QFETCH(int, nExpectedLeft);

    CBannerBar bar;
    bar.resize(nBarWidth, CBannerBar::kHeight);
    QCOMPARE(bar.GetImageRect(), QRect(nExpectedLeft, 0, 468, 60));
}

void TestBannerBar::handCursorOnlyOverTheImage()
{
    CBannerBar bar;
    bar.resize(600, CBannerBar::kHeight);
    // At width 600 the image covers x 66 to 533. The pairs (66, 0) and (65, 0) pin its left edge
    // to the exact column.
    SendMouse(bar, QEvent::MouseMove, QPoint(300, 30));
    QCOMPARE(bar.cursor().shape(), Qt::PointingHandCursor);
    SendMouse(bar, QEvent::MouseMove, QPoint(20, 30));
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
    SendMouse(bar, QEvent::MouseMove, QPoint(66, 0));
    QCOMPARE(bar.cursor().shape(), Qt::PointingHandCursor);
    SendMouse(bar, QEvent::MouseMove, QPoint(65, 0));
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
}

void TestBannerBar::clickOnTheImageOpensTheWebPage_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("bOpens");

    QTest::newRow("left on the image") << QPoint(300, 30) << int(Qt::LeftButton) << true;
    // Column 533 and row 59 are the last pixels of the image rectangle at width 600, and 534 is
    // the first column outside it.
    QTest::newRow("left on the last column") << QPoint(533, 59) << int(Qt::LeftButton) << true;
    QTest::newRow("left beside the image") << QPoint(534, 30) << int(Qt::LeftButton) << false;
    // Only a left press opens the page; a right press on the same point opens nothing.
    QTest::newRow("right on the image") << QPoint(300, 30) << int(Qt::RightButton) << false;
}

void TestBannerBar::clickOnTheImageOpensTheWebPage()
{
    QFETCH(QPoint, point);
    QFETCH(int, button);
    QFETCH(bool, bOpens);

    CUrlCatcher catcher;
    // The handler stays registered only around the press, so no later test inherits it.
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    CBannerBar bar;
    bar.resize(600, CBannerBar::kHeight);
    SendMouse(bar, QEvent::MouseButtonPress, point, static_cast<Qt::MouseButton>(button));
    QDesktopServices::unsetUrlHandler("https");

    if (bOpens)
        QCOMPARE(catcher.m_urls, QList<QUrl> { QUrl("https://tintovera.org/") });
    else
        QVERIFY(catcher.m_urls.isEmpty());
}

void TestBannerBar::withoutImagesOnlyTheBackgroundShows()
{
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    // The only path cannot be decoded, so the bar has no images at all; the timer tick must still
    // be harmless and the image rectangle empty.
    CBannerBar bar(nullptr, { "/no/such/banner.jpg" });
    bar.resize(200, CBannerBar::kHeight);
    QCOMPARE(bar.GetImageCount(), 0);
    bar.OnTimer();
    QVERIFY(bar.GetImageRect().isEmpty());
    SendMouse(bar, QEvent::MouseButtonPress, QPoint(100, 30), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("https");
    QVERIFY(catcher.m_urls.isEmpty());

    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // With no image, every pixel of the grab must be the palette's Button colour.
    const QRgb background = bar.palette().color(QPalette::Button).rgb();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), background);
    }
}

QTEST_MAIN(TestBannerBar)
#include "tst_bannerbar.moc"
