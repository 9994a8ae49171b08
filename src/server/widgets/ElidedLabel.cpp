/*
 * Draws one line of text elided in the middle to the widget's width, and keeps the full text in
 * the tooltip only while part of it is cut.
 */
#include "server/widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// What the label asks for: room for a typical server path, never more.
constexpr int kHintChars = 48;
constexpr int kMinimumChars = 12;

} // namespace

CElidedLabel::CElidedLabel(QWidget* pParent)
    : QWidget(pParent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CElidedLabel::SetText(const QString& strText)
{
    // Same text: no tooltip work and no repaint.
    if (strText == m_strText)
        return;
    m_strText = strText;
    UpdateToolTip();
    update();
}

QString CElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(m_strText, Qt::ElideMiddle, contentsRect().width());
}

QSize CElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Asks for the text's own width, up to 48 average characters, e.g. 336 pixels at 7 per
    // character.
    const int nWidth = std::min(metrics.horizontalAdvance(m_strText), metrics.averageCharWidth() * kHintChars);
    return { nWidth, metrics.height() };
}

QSize CElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return { metrics.averageCharWidth() * kMinimumChars, metrics.height() };
}

void CElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

void CElidedLabel::resizeEvent(QResizeEvent*)
{
    // A new width can start or stop the cutting, so the tooltip is worked out again.
    UpdateToolTip();
}

void CElidedLabel::UpdateToolTip()
{
    setToolTip(ShownText() == m_strText ? QString() : m_strText);
}
