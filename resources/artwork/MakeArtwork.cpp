// Paints the program's artwork at build time: the three banner images, the
// toolbar buttons and the program icon. Keeping them as code keeps them
// reviewable and lets anyone change them without an image editor.
//
// Usage: MakeArtwork <output folder>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBannerWidth = 468;
constexpr int kBannerHeight = 60;

// A small coloured line drawing: a square cut by its diagonals into four
// cells and a disc in the middle, each cell with its own texture, the way the
// program colours a template.
void DrawMosaic(QPainter& painter, const QRectF& rect, const QList<QColor>& colours)
{
    // save and restore keep the antialiasing, pen and brush set here from reaching the banner text
    // drawn afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect.center();
    // Corners run clockwise from the top left; cell i is the triangle from corner i to the next
    // corner and the centre, so the four cells tile the square.
    const QPointF corners[4] = { rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft() };
    const Qt::BrushStyle textures[4] = { Qt::Dense4Pattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::Dense5Pattern };
    for (int i = 0; i < 4; ++i) {
        QPainterPath cell;
        cell.moveTo(corners[i]);
        cell.lineTo(corners[(i + 1) % 4]);
        cell.lineTo(centre);
        cell.closeSubpath();
        // Each cell is filled twice: a lighter solid base, then a darker pattern brush over it.
        // colours needs at least five entries, indices 0 to 4.
        painter.fillPath(cell, colours.at(i).lighter(150));
        painter.fillPath(cell, QBrush(colours.at(i).darker(110), textures[i]));
    }
    // The line width is 1/28 of the square's width, at least 1 pixel. For example, 44 gives about
    // 1.57, and the 16-pixel icon's 14-wide square gives 1.
    const qreal penWidth = std::max<qreal>(1.0, rect.width() / 28);
    painter.setPen(QPen(Qt::black, penWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(corners[0], corners[2]);
    painter.drawLine(corners[1], corners[3]);
    painter.drawRect(rect);
    const qreal radius = rect.width() * 0.22;
    // The radius is 22% of the width. The focal point sits a third of the radius up and left, so
    // the white highlight is off-centre, shading to colour 4 at the rim.
    QRadialGradient disc(centre, radius, centre - QPointF(radius / 3, radius / 3));
    disc.setColorAt(0, Qt::white);
    disc.setColorAt(1, colours.at(4));
    painter.setBrush(disc);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

QImage Banner(const QColor& top, const QColor& bottom, const QString& strTitle, const QString& strLine,
    const QList<QColor>& colours, bool bMosaicLeft)
{
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, 0, kBannerHeight);
    ground.setColorAt(0, top);
    ground.setColorAt(1, bottom);
    painter.fillRect(image.rect(), ground);

    // A 44-pixel square 8 pixels from the top and from the left or right edge; on the right it
    // spans 416 to 460.
    const QRectF mosaic(bMosaicLeft ? 8 : kBannerWidth - 52, 8, 44, 44);
    DrawMosaic(painter, mosaic, colours);

    // The text takes the side away from the mosaic: from 64 when the mosaic is left, and from 12
    // to 404 when it is right, ending before the mosaic at 416.
    const QRect textArea = bMosaicLeft ? QRect(64, 4, kBannerWidth - 72, kBannerHeight - 8)
                                       : QRect(12, 4, kBannerWidth - 76, kBannerHeight - 8);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The title shrinks until it fits beside the mosaic.
    QFont titleFont(QStringLiteral("DejaVu Sans"));
    titleFont.setBold(true);
    // Tries 22 pixels down to 11. If none fits, the font stays at 11, the last size set.
    for (int nPixels = 22; nPixels > 10; --nPixels) {
        titleFont.setPixelSize(nPixels);
        if (QFontMetrics(titleFont).horizontalAdvance(strTitle) <= textArea.width())
            break;
    }
    painter.setFont(titleFont);
    painter.setPen(QColor(0x20, 0x20, 0x30));
    // The title is bottom-aligned in the top part of the area, which ends 22 pixels up at about y
    // 34; the second line starts at y 38.
    painter.drawText(textArea.adjusted(0, 0, 0, -22), Qt::AlignLeft | Qt::AlignBottom, strTitle);
    QFont lineFont(QStringLiteral("DejaVu Sans"));
    lineFont.setPixelSize(12);
    painter.setFont(lineFont);
    painter.setPen(QColor(0x30, 0x30, 0x40));
    painter.drawText(textArea.adjusted(0, 34, 0, 0), Qt::AlignLeft | Qt::AlignTop, strLine);

    // A one-pixel rule along the last row, a darker shade of the bottom colour.
    painter.setPen(bottom.darker(130));
    painter.drawLine(0, kBannerHeight - 1, kBannerWidth, kBannerHeight - 1);
    return image;
}

// Toolbar buttons are 16 by 15 pixels, drawn on whole pixels so that they
// stay crisp at their natural size.
QImage Button()
{
    // ARGB32 filled transparent, so only the drawn shapes are opaque.
    QImage image(16, 15, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void DrawPage(QPainter& painter)
{
    // The page has its top right corner cut from (10, 0) to (13, 3); the two lines below draw the
    // fold.
    const QPolygon page({ QPoint(2, 0), QPoint(10, 0), QPoint(13, 3), QPoint(13, 14), QPoint(2, 14) });
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawLine(10, 0, 10, 3);
    painter.drawLine(10, 3, 13, 3);
}

QImage NewMosavelleButton()
{
    QImage image = Button();
    QPainter painter(&image);
    DrawPage(painter);
    // Four 3 x 3 squares in a 2 x 2 grid on the page.
    painter.fillRect(4, 5, 3, 3, QColor(0xd0, 0x30, 0x30));
    painter.fillRect(8, 5, 3, 3, QColor(0x30, 0x60, 0xd0));
    painter.fillRect(4, 9, 3, 3, QColor(0x30, 0xa0, 0x40));
    painter.fillRect(8, 9, 3, 3, QColor(0xe0, 0xb0, 0x20));
    return image;
}

QImage OpenButton()
{
    QImage image = Button();
    QPainter painter(&image);
    painter.setPen(QColor(0x80, 0x60, 0x10));
    painter.setBrush(QColor(0xe8, 0xc0, 0x50));
    // The folder's back with its tab, then a lighter front flap slanted over it.
    painter.drawPolygon(QPolygon({ QPoint(0, 2), QPoint(5, 2), QPoint(6, 4), QPoint(12, 4), QPoint(12, 13),
        QPoint(0, 13) }));
    painter.setBrush(QColor(0xf8, 0xdc, 0x70));
    painter.drawPolygon(QPolygon({ QPoint(3, 7), QPoint(15, 7), QPoint(12, 13), QPoint(0, 13) }));
    return image;
}

QImage SaveButton()
{
    QImage image = Button();
    QPainter painter(&image);
    painter.setPen(QColor(0x10, 0x20, 0x50));
    painter.setBrush(QColor(0x30, 0x50, 0xa0));
    painter.drawRect(1, 0, 13, 14);
    painter.fillRect(4, 1, 8, 5, Qt::white);
    painter.fillRect(9, 2, 2, 3, QColor(0x30, 0x50, 0xa0));
    painter.fillRect(4, 9, 8, 5, QColor(0xc0, 0xc0, 0xc8));
    return image;
}

QImage ExportButton()
{
    QImage image = Button();
    QPainter painter(&image);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xa8, 0xd8, 0xf8));
    painter.drawRect(0, 2, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x90, 0x30));
    painter.drawPolygon(QPolygon({ QPoint(1, 12), QPoint(5, 6), QPoint(9, 12) }));
    painter.fillRect(7, 4, 2, 2, QColor(0xf0, 0xc0, 0x20));
    painter.setBrush(QColor(0xd0, 0x40, 0x20));
    // An arrow pointing right out of the picture frame, its tip at x 16, one past the last column.
    painter.drawPolygon(QPolygon({ QPoint(9, 5), QPoint(12, 5), QPoint(12, 2), QPoint(16, 7), QPoint(12, 12),
        QPoint(12, 9), QPoint(9, 9) }));
    return image;
}

QImage AboutButton()
{
    QImage image = Button();
    QPainter painter(&image);
    // Antialiasing is on only for the disc; it is turned off for the white letter so its 1- and
    // 2-pixel bars stay sharp.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x10, 0x30, 0x80));
    painter.setBrush(QColor(0x30, 0x60, 0xc8));
    painter.drawEllipse(QRectF(0.5, 0.5, 14, 14));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The letter i: dot, stem, a one-pixel serif on the left and a base bar.
    painter.fillRect(7, 3, 2, 2, Qt::white);
    painter.fillRect(7, 6, 2, 6, Qt::white);
    painter.fillRect(6, 6, 1, 1, Qt::white);
    painter.fillRect(6, 11, 4, 1, Qt::white);
    return image;
}

QImage SelectTemplateButton()
{
    QImage image = Button();
    QPainter painter(&image);
    DrawPage(painter);
    // A line drawing on the page: a house, as a template would hold.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygon({ QPoint(4, 7), QPoint(7, 4), QPoint(10, 7) }));
    painter.drawRect(5, 7, 4, 5);
    painter.drawLine(7, 9, 7, 12);
    return image;
}

QImage ProgramIcon(int nSize)
{
    QImage image(nSize, nSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The mosaic is inset by a sixteenth of the size on each side; for example, 256 gives 16.
    const qreal margin = nSize / 16.0;
    DrawMosaic(painter, QRectF(margin, margin, nSize - 2 * margin, nSize - 2 * margin),
        { QColor(0xd0, 0x40, 0x30), QColor(0x30, 0x70, 0xc0), QColor(0x40, 0xa0, 0x40), QColor(0xe0, 0xa0, 0x20),
            QColor(0xa0, 0x50, 0xc0) });
    return image;
}

bool Save(const QImage& image, const QString& strFolder, const QString& strName)
{
    // The folder is created on each call, so every subfolder exists before its first file.
    QDir().mkpath(strFolder);
    const QString strPath = strFolder + QLatin1Char('/') + strName;
    // The format follows the extension: .jpg gives JPEG at quality 90, anything else PNG at the
    // default quality.
    const bool bJpeg = strName.endsWith(QLatin1String(".jpg"));
    if (image.save(strPath, bJpeg ? "JPEG" : "PNG", bJpeg ? 90 : -1))
        return true;
    // A failed write is reported and returns false; main goes on with the other files.
    std::fprintf(stderr, "MakeArtwork: cannot write %s\n", qPrintable(strPath));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Built before any painting, since text drawn with QFont needs a gui application.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeArtwork <output folder>\n");
        // Exit code 2 for wrong usage, 1 when any file could not be written.
        return 2;
    }
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    const QString strBanners = strOut + QStringLiteral("/banners");
    const QString strToolbar = strOut + QStringLiteral("/toolbar");
    const QString strIcons = strOut + QStringLiteral("/icons");

    const QList<QColor> warm = { QColor(0xe0, 0x60, 0x40), QColor(0xf0, 0xb0, 0x30), QColor(0xc0, 0x40, 0x60),
        QColor(0xe8, 0x90, 0x30), QColor(0xd0, 0x30, 0x30) };
    const QList<QColor> cool = { QColor(0x30, 0x70, 0xc0), QColor(0x40, 0xa0, 0xb0), QColor(0x50, 0x50, 0xb0),
        QColor(0x30, 0x90, 0x80), QColor(0x20, 0x50, 0xa0) };
    const QList<QColor> green = { QColor(0x40, 0xa0, 0x40), QColor(0x90, 0xc0, 0x30), QColor(0x30, 0x80, 0x60),
        QColor(0xb0, 0xc0, 0x40), QColor(0x20, 0x70, 0x30) };

    // &= still calls Save for every file after a failure, so one bad write does not stop the rest.
    bool bOk = true;
    bOk &= Save(Banner(QColor(0xff, 0xf4, 0xe0), QColor(0xf8, 0xd8, 0xb0), QStringLiteral("Tintovera"),
                    QStringLiteral("Colour line drawings with textures"), warm, true),
        strBanners, QStringLiteral("banner152.jpg"));
    bOk &= Save(Banner(QColor(0xe8, 0xf2, 0xff), QColor(0xc0, 0xd8, 0xf0),
                    QStringLiteral("Templates \u00b7 Textures \u00b7 Mosavelles"),
                    QStringLiteral("Keep your catalogues in order and share them with a server"), cool, false),
        strBanners, QStringLiteral("banner153.jpg"));
    bOk &= Save(Banner(QColor(0xf0, 0xfa, 0xe8), QColor(0xcc, 0xe8, 0xb8), QStringLiteral("tintovera.org"),
                    QStringLiteral("New templates and textures on our web page"), green, true),
        strBanners, QStringLiteral("banner154.jpg"));

    bOk &= Save(NewMosavelleButton(), strToolbar, QStringLiteral("newmosavelle.png"));
    bOk &= Save(OpenButton(), strToolbar, QStringLiteral("open.png"));
    bOk &= Save(SaveButton(), strToolbar, QStringLiteral("save.png"));
    bOk &= Save(ExportButton(), strToolbar, QStringLiteral("export.png"));
    bOk &= Save(AboutButton(), strToolbar, QStringLiteral("about.png"));
    bOk &= Save(SelectTemplateButton(), strToolbar, QStringLiteral("selecttemplate.png"));

    // The sizes the desktop's icon themes look for; 32 and 64 also serve the windows.
    for (const int nSize : { 16, 22, 24, 32, 48, 64, 128, 256 })
        bOk &= Save(ProgramIcon(nSize), strIcons, QStringLiteral("tintovera%1.png").arg(nSize));
    return bOk ? 0 : 1;
}
