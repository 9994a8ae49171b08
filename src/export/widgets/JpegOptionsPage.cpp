/*
 * Builds the JPEG page from what the installed JPEG encoder reports: a quality range for a spin
 * box and slider kept in step, and transformation codes listed after a None entry.
 * FillEncoderParameters replaces the caller's block with the quality and the chosen code.
 */
#include "export/widgets/JpegOptionsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

CJpegOptionsPage::CJpegOptionsPage(QWidget* pParent)
    : CEncoderOptionsPage(pParent)
    , m_pQualityBox(new QSpinBox(this))
    , m_pQualitySlider(new QSlider(Qt::Horizontal, this))
    , m_pTransformationList(new QComboBox(this))
{
    auto* pQualityLabel = new QLabel(tr("Jpeg &quality:"), this);
    pQualityLabel->setBuddy(m_pQualityBox);
    auto* pTransformationLabel = new QLabel(tr("&Transformation:"), this);
    pTransformationLabel->setBuddy(m_pTransformationList);
    m_pQualitySlider->setTickPosition(QSlider::TicksBelow);
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pQualityLabel, 0, 0);
    pLayout->addWidget(m_pQualityBox, 0, 1);
    pLayout->addWidget(m_pQualitySlider, 0, 2);
    pLayout->addWidget(pTransformationLabel, 1, 0);
    pLayout->addWidget(m_pTransformationList, 1, 1, 1, 2, Qt::AlignLeft);
    pLayout->setColumnStretch(2, 1);
    pLayout->setRowStretch(2, 1);

    // Nothing chosen writes the picture as it is; the encoder's turns follow.
    m_pTransformationList->addItem(tr("None"), -1);
    // 0 to 100 stay when the encoder reports no quality range, and the quality controls are then
    // disabled.
    int nMin = 0;
    int nMax = 100;
    bool bRange = false;
    for (const EncoderParameterInfo& info : EncoderParameterList(QStringLiteral("image/jpeg"))) {
        // Only a range of exactly two values, minimum then maximum, is taken.
        if (info.Kind == EncoderParameterKind::Quality && info.Type == EncoderParameterValueType::LongRange
            && info.Values.size() == 2) {
            nMin = info.Values.at(0);
            nMax = info.Values.at(1);
            bRange = true;
        } else if (info.Kind == EncoderParameterKind::Transformation && info.Type == EncoderParameterValueType::Long) {
            // Codes follow None in the order reported, named by TransformationName.
            AddValues(m_pTransformationList, info.Values, &CJpegOptionsPage::TransformationName);
        }
    }
    m_pQualityBox->setRange(nMin, nMax);
    m_pQualitySlider->setRange(nMin, nMax);
    // Ticks every 10; the arrow keys step by 10, Page Up and Page Down by 20.
    m_pQualitySlider->setTickInterval(10);
    m_pQualitySlider->setPageStep(20);
    m_pQualitySlider->setSingleStep(10);
    // The quality a save gets when nobody chooses one, as the command line's export.
    const int nQuality = std::clamp(static_cast<int>(kJpegDefaultQuality), nMin, nMax);
    m_pQualityBox->setValue(nQuality);
    m_pQualitySlider->setValue(nQuality);
    m_pQualityBox->setEnabled(bRange);
    m_pQualitySlider->setEnabled(bRange);
    // None starts selected.
    m_pTransformationList->setCurrentIndex(0);
    // Each follows the other; setting the value a control already has does not signal, so this ends.
    connect(m_pQualitySlider, &QSlider::valueChanged, m_pQualityBox, &QSpinBox::setValue);
    connect(m_pQualityBox, &QSpinBox::valueChanged, m_pQualitySlider, &QSlider::setValue);
}

QString CJpegOptionsPage::TransformationName(qint32 nCode)
{
    switch (nCode) {
    case kTransformRotate90:
        return tr("Rotate 90°");
    case kTransformRotate180:
        return tr("Rotate 180°");
    case kTransformRotate270:
        return tr("Rotate 270°");
    case kTransformFlipHorizontal:
        return tr("Flip horizontally");
    case kTransformFlipVertical:
        return tr("Flip vertically");
    default:
        // A code without a name shows as its number.
        return QString::number(nCode);
    }
}

void CJpegOptionsPage::FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams)
{
    // Text typed but not yet taken (the box still has the focus) counts.
    m_pQualityBox->interpretText();
    *ppParams = std::make_unique<EncoderParameters>(EncoderParameters {
        { EncoderParameterKind::Quality, static_cast<qint32>(m_pQualityBox->value()) },
        { EncoderParameterKind::Transformation, SelectedValue(m_pTransformationList) },
    });
}
