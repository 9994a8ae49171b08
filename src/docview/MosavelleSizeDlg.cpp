#include "docview/MosavelleSizeDlg.h"

#include "support/AppIdentity.h"
#include "support/StringSplit.h"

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
#include <QVBoxLayout>

#include <algorithm>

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

} // namespace

CMosavelleSizeDlg::CMosavelleSizeDlg(QSettings& settings, QWidget* pParent)
    : QDialog(pParent)
    , m_settings(settings)
    , m_pSizeList(new QComboBox(this))
    , m_pWidthEdit(new QLineEdit(this))
    , m_pHeightEdit(new QLineEdit(this))
{
    setWindowTitle(tr("Mosavelle size"));
    QStringList sizes { QStringLiteral("320x200"),  QStringLiteral("640x480"), QStringLiteral("800x600"),
                        QStringLiteral("1024x768"), QStringLiteral("100x100"), QStringLiteral("200x200"),
                        QStringLiteral("400x400"),  QStringLiteral("800x800") };
    std::sort(sizes.begin(), sizes.end()); // a sorted list, in plain text order
    m_pSizeList->addItems(sizes);

    auto* pGroup = new QGroupBox(tr("Please specify size for new mosavelle"), this);
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(tr("Standard sizes:"), pGroup), 0, 0);
    pGrid->addWidget(m_pSizeList, 0, 1, 1, 3);
    pGrid->addWidget(new QLabel(tr("Width:"), pGroup), 1, 0);
    pGrid->addWidget(m_pWidthEdit, 1, 1);
    pGrid->addWidget(new QLabel(tr("pixels"), pGroup), 1, 2);
    pGrid->addWidget(new QLabel(tr("Height:"), pGroup), 2, 0);
    pGrid->addWidget(m_pHeightEdit, 2, 1);
    pGrid->addWidget(new QLabel(tr("pixels"), pGroup), 2, 2);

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
    if (IsSideInRange(m_nWidth) && IsSideInRange(m_nHeight)) {
        m_pSizeList->setCurrentIndex(m_pSizeList->findText(QStringLiteral("%1x%2").arg(m_nWidth).arg(m_nHeight)));
        ShowSize();
    } else {
        m_pSizeList->setCurrentIndex(0);
        OnSelectSize(0);
    }
    connect(m_pSizeList, &QComboBox::currentIndexChanged, this, &CMosavelleSizeDlg::OnSelectSize);
}

void CMosavelleSizeDlg::OnSelectSize(int nIndex)
{
    QString strWidth;
    QString strHeight;
    if (nIndex < 0 || !SplitAtSeparator(m_pSizeList->itemText(nIndex), QStringLiteral("x"), strWidth, strHeight, true))
        return;
    m_nWidth = LeadingInt(strWidth);
    m_nHeight = LeadingInt(strHeight);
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
