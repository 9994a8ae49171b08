/*
 * Runs the banner toolbar. The constructor decodes the image paths into m_images and starts a
 * timer whose ticks call OnTimer, which advances m_nCurrent and repaints. GetImageRect centres the
 * current image in the bar, and painting, the hover cursor and clicks all use that one rectangle,
 * so an image and its clickable area agree. With no images the rectangle is empty: the bar paints
 * only its button-coloured background and never reacts to the mouse.
 */
#include "app/BannerBar.h"

#include "support/AppIdentity.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// Half of n rounded down, also for an image wider than the bar.
int FloorHalf(int n)
{
    // Integer division truncates toward zero, so for negative n one is subtracted first: -5 gives
    // -3 rather than -2, which keeps an overflowing image's offset rounded down.
    return n >= 0 ? n / 2 : (n - 1) / 2;
}

} // namespace

CBannerBar::CBannerBar(QWidget* pParent, const QStringList& imagePaths)
    : QToolBar(pParent)
    , m_pTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("BannerBar"));
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::TopToolBarArea);
    setFixedHeight(kHeight);
    // The banner is no toolbar the user can hide from the toolbar menu.
    toggleViewAction()->setVisible(false);
    // Allowed because paintEvent fills the whole rect before it draws the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers moves with no button pressed, which mouseMoveEvent needs to switch the
    // cursor.
    setMouseTracking(true);
    // A toolbar resets the cursor on every hover move for its drag handle;
    // the banner has no handle and sets the cursor itself.
    setAttribute(Qt::WA_Hover, false);

    for (const QString& strPath : imagePaths) {
        QImage image(strPath);
        if (!image.isNull())
            m_images.append(image);
    }
    m_pTimer->setObjectName(QStringLiteral("BannerTimer"));
    connect(m_pTimer, &QTimer::timeout, this, &CBannerBar::OnTimer);
    m_pTimer->start(kPeriodMs);
}

QStringList CBannerBar::DefaultImagePaths()
{
    return { QStringLiteral(":/banners/banner152.jpg"), QStringLiteral(":/banners/banner153.jpg"),
             QStringLiteral(":/banners/banner154.jpg") };
}

QUrl CBannerBar::WebPage()
{
    return QUrl(QStringLiteral("https://%1/").arg(RegistryRoot()));
}

QRect CBannerBar::GetImageRect() const
{
    if (m_images.isEmpty())
        return {};
    const QSize imageSize = m_images.at(m_nCurrent).size();
    // Example: a 200-wide bar and a 300-wide image give x = FloorHalf(-100) = -50, so the image is
    // cut evenly at both ends.
    return QRect(QPoint(FloorHalf(width() - imageSize.width()), FloorHalf(height() - imageSize.height())), imageSize);
}

void CBannerBar::OnTimer()
{
    if (m_images.isEmpty())
        return;
    // Example with three images: index 2 wraps to (2 + 1) % 3 = 0.
    m_nCurrent = (m_nCurrent + 1) % static_cast<int>(m_images.size());
    update();
}

QSize CBannerBar::sizeHint() const
{
    int nWidth = 0;
    for (const QImage& image : m_images)
        nWidth = std::max(nWidth, image.width());
    return { nWidth, kHeight };
}

void CBannerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!m_images.isEmpty())
        painter.drawImage(GetImageRect().topLeft(), m_images.at(m_nCurrent));
}

void CBannerBar::mouseMoveEvent(QMouseEvent* pEvent)
{
    setCursor(GetImageRect().contains(pEvent->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CBannerBar::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && GetImageRect().contains(pEvent->position().toPoint()))
        QDesktopServices::openUrl(WebPage());
}
