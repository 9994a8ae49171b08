#pragma once

#include <QImage>
#include <QList>
#include <QToolBar>
#include <QUrl>

class QTimer;

// The bar across the top of the main window that shows the banner images in
// turn, each for two seconds, centred on the button face. Clicking an image
// opens the maker's web page.
class CBannerBar : public QToolBar {
    Q_OBJECT

public:
    static constexpr int kHeight = 60;
    static constexpr int kPeriodMs = 2000;

    // Images that cannot be decoded are left out of the rotation; with none
    // the bar shows only its background and ignores the mouse.
    explicit CBannerBar(QWidget* pParent = nullptr, const QStringList& imagePaths = DefaultImagePaths());

    // The program's own banners, in the order they are shown.
    static QStringList DefaultImagePaths();
    static QUrl WebPage();

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    int GetCurrentIndex() const { return m_nCurrent; }
    // Where the current image lies in the bar; empty without images.
    QRect GetImageRect() const;

    // One tick of the rotation: the next image, back to the first after the last.
    void OnTimer();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    int m_nCurrent = 0;
    QList<QImage> m_images;
    QTimer* m_pTimer;
};
