/*
 * Builds a line edit with a fixed 20-pixel button at its right end, placed by hand on each resize
 * rather than by a layout. Text access and size hints pass through to the edit, widened by the
 * button. A click calls the virtual OnBrowse, then returns focus to the edit.
 */
#include "support/widgets/QvBrowseEdit.h"

#include "support/AppIdentity.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The button keeps this width whatever the container's size.
constexpr int kButtonWidth = 20;

} // namespace

CQvBrowseEdit::CQvBrowseEdit(QWidget* pParent)
    : QWidget(pParent)
    , m_pEdit(new QLineEdit(this))
    , m_pButton(new QPushButton(QStringLiteral("..."), this))
{
    // Enter in the edit belongs to the owning dialog's default button, not to browsing.
    m_pButton->setAutoDefault(false);
    // Focus given to the container goes to the edit. Copying the edit's size policy lets layouts
    // stretch the pair as they would a line edit.
    setFocusProxy(m_pEdit);
    setSizePolicy(m_pEdit->sizePolicy());
    connect(m_pButton, &QPushButton::clicked, this, &CQvBrowseEdit::OnButtonClicked);
    PlaceParts();
}

QString CQvBrowseEdit::text() const
{
    return m_pEdit->text();
}

void CQvBrowseEdit::setText(const QString& strText)
{
    m_pEdit->setText(strText);
}

QSize CQvBrowseEdit::sizeHint() const
{
    const QSize sizeEdit = m_pEdit->sizeHint();
    return { sizeEdit.width() + kButtonWidth, sizeEdit.height() };
}

QSize CQvBrowseEdit::minimumSizeHint() const
{
    const QSize sizeEdit = m_pEdit->minimumSizeHint();
    return { sizeEdit.width() + kButtonWidth, sizeEdit.height() };
}

void CQvBrowseEdit::OnBrowse()
{
    QMessageBox::information(this, ApplicationTitle(), QStringLiteral("void CQvBrowseEdit::OnBrowse()"));
}

void CQvBrowseEdit::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    PlaceParts();
}

void CQvBrowseEdit::OnButtonClicked()
{
    OnBrowse();
    m_pEdit->setFocus();
}

void CQvBrowseEdit::PlaceParts()
{
    // Clamped at zero so that a container narrower than the button gives the edit no negative
    // width. For example, width 15 yields an edit 0 wide and the button at x 0.
    const int nEditWidth = qMax(0, width() - kButtonWidth);
    m_pEdit->setGeometry(0, 0, nEditWidth, height());
    m_pButton->setGeometry(nEditWidth, 0, kButtonWidth, height());
}
