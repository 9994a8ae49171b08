#include "docview/MosavelleSizeDlg.h"

#include "support/AppIdentity.h"
#include "support/StringSplit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kLastWidth = QStringLiteral("LastMosavelleWidth");
const QString kLastHeight = QStringLiteral("LastMosavelleHeight");

// The leading whole number of a text ("480 px" gives 480), 0 when there is none.
int LeadingInt(const QString& str)
{
    qsizetype nEnd = 0;
    if (nEnd < str.size() && (str.at(nEnd) == QLatin1Char('-') || str.at(nEnd) == QLatin1Char('+')))
        ++nEnd;
    while (nEnd < str.size() && str.at(nEnd).isDigit())
        ++nEnd;
    return str.left(nEnd).toInt();
}

// The largest side a template may have, the most the command line's import takes.
constexpr int kMaxSide = 99999;

// A first import gets room to click its cells: the largest standard square.
constexpr int kFirstImportSide = 800;

bool IsSideInRange(int n)
{
    return n >= 1 && n <= kMaxSide;
}

// Reads one side from an edit; tells the user and keeps the focus there when
// it is no whole number or no size a template can have.
bool ReadSide(QWidget* pParent, QLineEdit* pEdit, int& nValue)
{
    bool bOk = false;
    const int n = pEdit->text().trimmed().toInt(&bOk);
    if (!bOk || !IsSideInRange(n)) {
        QMessageBox::warning(pParent, ApplicationTitle(),
                             !bOk ? QObject::tr("Please enter an integer.")
                                  : QObject::tr("Please enter a size from 1 to %1 pixels.").arg(kMaxSide));
        pEdit->setFocus();
        pEdit->selectAll();
        return false;
    }
    nValue = n;
    return true;
}

// One side from the other through the proportions, kept to sizes a template can have.
int ScaledSide(double dSide)
{
    return static_cast<int>(std::lround(std::clamp(dSide, 1.0, double(kMaxSide))));
}

} // namespace

CMosavelleSizeDlg::CMosavelleSizeDlg(QSettings& settings, QWidget* pParent)
    : QDialog(pParent)
    , m_settings(settings)
    , m_pSizeList(new QComboBox(this))
    , m_pWidthEdit(new QLineEdit(this))
    , m_pHeightEdit(new QLineEdit(this))
    , m_pKeepProportions(new QCheckBox(tr("&Keep proportions"), this))
{
    setWindowTitle(tr("Mosavelle size"));
    QStringList sizes { QStringLiteral("320x200"),  QStringLiteral("640x480"), QStringLiteral("800x600"),
                        QStringLiteral("1024x768"), QStringLiteral("100x100"), QStringLiteral("200x200"),
                        QStringLiteral("400x400"),  QStringLiteral("800x800") };
    std::sort(sizes.begin(), sizes.end()); // a sorted list, in plain text order
    m_pSizeList->addItems(sizes);

    auto* pGroup = new QGroupBox(tr("Please specify size for new mosavelle"), this);
    auto* pGrid = new QGridLayout(pGroup);
    auto* pSizesLabel = new QLabel(tr("&Standard sizes:"), pGroup);
    pSizesLabel->setBuddy(m_pSizeList);
    auto* pWidthLabel = new QLabel(tr("&Width:"), pGroup);
    pWidthLabel->setBuddy(m_pWidthEdit);
    auto* pHeightLabel = new QLabel(tr("&Height:"), pGroup);
    pHeightLabel->setBuddy(m_pHeightEdit);
    pGrid->addWidget(pSizesLabel, 0, 0);
    pGrid->addWidget(m_pSizeList, 0, 1, 1, 3);
    pGrid->addWidget(pWidthLabel, 1, 0);
    pGrid->addWidget(m_pWidthEdit, 1, 1);
    pGrid->addWidget(new QLabel(tr("pixels"), pGroup), 1, 2);
    pGrid->addWidget(pHeightLabel, 2, 0);
    pGrid->addWidget(m_pHeightEdit, 2, 1);
    pGrid->addWidget(new QLabel(tr("pixels"), pGroup), 2, 2);
    // Shown once there is a drawing whose proportions it keeps.
    m_pKeepProportions->setChecked(true);
    m_pKeepProportions->hide();
    pGrid->addWidget(m_pKeepProportions, 3, 1, 1, 3);

    auto* pButtons = new QDialogButtonBox(Qt::Vertical, this);
    pButtons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    pButtons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CMosavelleSizeDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pGrid->addWidget(pButtons, 1, 3, 2, 1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pGroup);

    m_nWidth = m_settings.value(kLastWidth, 0).toInt();
    m_nHeight = m_settings.value(kLastHeight, 0).toInt();
    // A stored size no template can have counts as none.
    m_bSizeStored = IsSideInRange(m_nWidth) && IsSideInRange(m_nHeight);
    if (m_bSizeStored) {
        m_pSizeList->setCurrentIndex(m_pSizeList->findText(QStringLiteral("%1x%2").arg(m_nWidth).arg(m_nHeight)));
        ShowSize();
    } else {
        m_pSizeList->setCurrentIndex(0);
        OnSelectSize(0);
    }
    connect(m_pSizeList, &QComboBox::currentIndexChanged, this, &CMosavelleSizeDlg::OnSelectSize);
    // Only the user's own typing, not the other box being set from it.
    connect(m_pWidthEdit, &QLineEdit::textEdited, this, &CMosavelleSizeDlg::OnWidthEdited);
    connect(m_pHeightEdit, &QLineEdit::textEdited, this, &CMosavelleSizeDlg::OnHeightEdited);
    connect(m_pKeepProportions, &QCheckBox::toggled, this, [this](bool bKeep) {
        if (bKeep)
            OnWidthEdited();
    });
}

void CMosavelleSizeDlg::SetDrawingSize(const QSizeF& drawingSize)
{
    if (drawingSize.isEmpty())
        return;
    m_dAspectRatio = drawingSize.width() / drawingSize.height();
    const int nLonger = m_bSizeStored ? std::max(m_nWidth, m_nHeight) : kFirstImportSide;
    if (m_dAspectRatio >= 1) {
        m_nWidth = nLonger;
        m_nHeight = ScaledSide(nLonger / m_dAspectRatio);
    } else {
        m_nHeight = nLonger;
        m_nWidth = ScaledSide(nLonger * m_dAspectRatio);
    }
    {
        const QSignalBlocker blocker(m_pSizeList);
        m_pSizeList->setCurrentIndex(m_pSizeList->findText(QStringLiteral("%1x%2").arg(m_nWidth).arg(m_nHeight)));
    }
    ShowSize();
    m_pKeepProportions->show();
}

bool CMosavelleSizeDlg::IsKeepingProportions() const
{
    return m_dAspectRatio > 0 && m_pKeepProportions->isChecked();
}

// Text that is no size yet waits for OK, where it is refused.
void CMosavelleSizeDlg::OnWidthEdited()
{
    bool bOk = false;
    const int nWidth = m_pWidthEdit->text().trimmed().toInt(&bOk);
    if (!IsKeepingProportions() || !bOk || !IsSideInRange(nWidth))
        return;
    m_pHeightEdit->setText(QString::number(ScaledSide(nWidth / m_dAspectRatio)));
}

void CMosavelleSizeDlg::OnHeightEdited()
{
    bool bOk = false;
    const int nHeight = m_pHeightEdit->text().trimmed().toInt(&bOk);
    if (!IsKeepingProportions() || !bOk || !IsSideInRange(nHeight))
        return;
    m_pWidthEdit->setText(QString::number(ScaledSide(nHeight * m_dAspectRatio)));
}

void CMosavelleSizeDlg::OnSelectSize(int nIndex)
{
    QString strWidth;
    QString strHeight;
    if (nIndex < 0 || !SplitAtSeparator(m_pSizeList->itemText(nIndex), QStringLiteral("x"), strWidth, strHeight, true))
        return;
    m_nWidth = LeadingInt(strWidth);
    m_nHeight = LeadingInt(strHeight);
    // The drawing goes into the standard size as large as it fits.
    if (IsKeepingProportions() && IsSideInRange(m_nWidth) && IsSideInRange(m_nHeight)) {
        if (m_nWidth > m_nHeight * m_dAspectRatio)
            m_nWidth = ScaledSide(m_nHeight * m_dAspectRatio);
        else
            m_nHeight = ScaledSide(m_nWidth / m_dAspectRatio);
    }
    ShowSize();
}

void CMosavelleSizeDlg::ShowSize()
{
    m_pWidthEdit->setText(QString::number(m_nWidth));
    m_pHeightEdit->setText(QString::number(m_nHeight));
}

void CMosavelleSizeDlg::accept()
{
    int nWidth = 0;
    int nHeight = 0;
    if (!ReadSide(this, m_pWidthEdit, nWidth) || !ReadSide(this, m_pHeightEdit, nHeight))
        return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_settings.setValue(kLastWidth, m_nWidth);
    m_settings.setValue(kLastHeight, m_nHeight);
    QDialog::accept();
}
