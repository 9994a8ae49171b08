#include "export/widgets/JpegOptionsPage.h"

#include "support/AppIdentity.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>

namespace {

constexpr quint32 kMaxQuality = 100;

} // namespace

CJpegOptionsPage::CJpegOptionsPage(QWidget* pParent)
    : CEncoderOptionsPage(pParent)
    , m_pQualityEdit(new QLineEdit(this))
    , m_pQualitySlider(new QSlider(Qt::Horizontal, this))
    , m_pTransformationList(new QComboBox(this))
{
    auto* pQualityLabel = new QLabel(tr("Jpeg &quality:"), this);
    pQualityLabel->setBuddy(m_pQualityEdit);
    auto* pTransformationLabel = new QLabel(tr("Transformation:"), this);
    pTransformationLabel->setBuddy(m_pTransformationList);
    m_pQualityEdit->setMaximumWidth(m_pQualityEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    m_pQualitySlider->setTickPosition(QSlider::TicksBelow);
    m_pTransformationList->setMinimumContentsLength(6); // wide enough even with nothing chosen
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pQualityLabel, 0, 0);
    pLayout->addWidget(m_pQualityEdit, 0, 1);
    pLayout->addWidget(m_pQualitySlider, 0, 2);
    pLayout->addWidget(pTransformationLabel, 1, 0);
    pLayout->addWidget(m_pTransformationList, 1, 1, 1, 2, Qt::AlignLeft);
    pLayout->setColumnStretch(2, 1);
    pLayout->setRowStretch(2, 1);

    for (const EncoderParameterInfo& info : EncoderParameterList(QStringLiteral("image/jpeg"))) {
        if (info.Kind == EncoderParameterKind::Quality) {
            if (info.Type == EncoderParameterValueType::LongRange && info.Values.size() == 2) {
                m_pQualitySlider->setRange(info.Values.at(0), info.Values.at(1));
                m_nQuality = static_cast<quint32>(info.Values.at(1));
                m_pQualitySlider->setValue(info.Values.at(1));
                m_pQualitySlider->setTickInterval(10);
                m_pQualitySlider->setPageStep(20);
                m_pQualitySlider->setSingleStep(10);
            } else {
                m_nQuality = kMaxQuality;
                m_pQualitySlider->setEnabled(false);
            }
        } else if (info.Kind == EncoderParameterKind::Transformation && info.Type == EncoderParameterValueType::Long) {
            AddValues(m_pTransformationList, info.Values);
        }
    }
    // The stored index (none) wins over the list's own first selection.
    UpdateData(false);
    connect(m_pQualitySlider, &QSlider::valueChanged, this, &CJpegOptionsPage::OnSliderMoved);
}

void CJpegOptionsPage::FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams)
{
    UpdateData(true);
    *ppParams = std::make_unique<EncoderParameters>(EncoderParameters {
        { EncoderParameterKind::Quality, static_cast<qint32>(m_nQuality) },
        { EncoderParameterKind::Transformation, SelectedValue(m_pTransformationList) },
    });
}

bool CJpegOptionsPage::UpdateData(bool bSaveAndValidate)
{
    if (!bSaveAndValidate) {
        m_pQualityEdit->setText(QString::number(m_nQuality));
        m_pTransformationList->setCurrentIndex(m_nTransformation);
        return true;
    }
    bool bNumber = false;
    const uint nQuality = m_pQualityEdit->text().trimmed().toUInt(&bNumber);
    if (!bNumber || nQuality > kMaxQuality) {
        // A number out of range is kept as typed, as the edit's value; text that is no number is not.
        if (bNumber)
            m_nQuality = nQuality;
        QMessageBox::warning(this, ApplicationTitle(),
                             bNumber ? tr("Please enter an integer between 0 and 100.")
                                     : tr("Please enter a positive integer."));
        m_pQualityEdit->setFocus();
        m_pQualityEdit->selectAll();
        return false;
    }
    m_nQuality = nQuality;
    m_nTransformation = m_pTransformationList->currentIndex();
    return true;
}

void CJpegOptionsPage::OnSliderMoved(int nPosition)
{
    m_nQuality = static_cast<quint32>(nPosition);
    m_pQualityEdit->setText(QString::number(m_nQuality));
}
