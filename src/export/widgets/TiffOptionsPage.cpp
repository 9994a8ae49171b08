#include "export/widgets/TiffOptionsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CTiffOptionsPage::CTiffOptionsPage(QWidget* pParent)
    : CEncoderOptionsPage(pParent)
    , m_pCompressionList(new QComboBox(this))
    , m_pColorDepthList(new QComboBox(this))
{
    auto* pCompressionLabel = new QLabel(tr("Compression:"), this);
    pCompressionLabel->setBuddy(m_pCompressionList);
    auto* pColorDepthLabel = new QLabel(tr("Color depth:"), this);
    pColorDepthLabel->setBuddy(m_pColorDepthList);
    m_pCompressionList->setMinimumContentsLength(6); // wide enough even with nothing chosen
    m_pColorDepthList->setMinimumContentsLength(6);  // wide enough even with nothing chosen
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pCompressionLabel, 0, 0);
    pLayout->addWidget(m_pCompressionList, 0, 1);
    pLayout->addWidget(pColorDepthLabel, 1, 0);
    pLayout->addWidget(m_pColorDepthList, 1, 1);
    pLayout->setColumnStretch(2, 1);
    pLayout->setRowStretch(2, 1);

    for (const EncoderParameterInfo& info : EncoderParameterList(QStringLiteral("image/tiff"))) {
        if (info.Type != EncoderParameterValueType::Long)
            continue;
        QComboBox* pList = nullptr;
        if (info.Kind == EncoderParameterKind::Compression)
            pList = m_pCompressionList;
        else if (info.Kind == EncoderParameterKind::ColorDepth)
            pList = m_pColorDepthList;
        else
            continue;
        AddValues(pList, info.Values);
        pList->setCurrentIndex(pList->count() - 1);
    }
}

void CTiffOptionsPage::FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams)
{
    *ppParams = std::make_unique<EncoderParameters>(EncoderParameters {
        { EncoderParameterKind::Compression, SelectedValue(m_pCompressionList) },
        { EncoderParameterKind::ColorDepth, SelectedValue(m_pColorDepthList) },
    });
}
