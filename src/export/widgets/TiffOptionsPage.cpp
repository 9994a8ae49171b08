/*
 * Builds the TIFF page from the compression codes and colour depths the installed TIFF encoder
 * reports. The depth list is rebuilt from the stored depths at each compression change, offering
 * only those TiffCompressionWritesDepth accepts for it. FillEncoderParameters replaces the
 * caller's block with both selections, -1 for a list with nothing selected.
 */
#include "export/widgets/TiffOptionsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

CTiffOptionsPage::CTiffOptionsPage(QWidget* pParent)
    : CEncoderOptionsPage(pParent)
    , m_pCompressionList(new QComboBox(this))
    , m_pColorDepthList(new QComboBox(this))
{
    auto* pCompressionLabel = new QLabel(tr("&Compression:"), this);
    pCompressionLabel->setBuddy(m_pCompressionList);
    auto* pColorDepthLabel = new QLabel(tr("Color &depth:"), this);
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
        // Only parameters with plain long values are read.
        if (info.Type != EncoderParameterValueType::Long)
            continue;
        if (info.Kind == EncoderParameterKind::Compression) {
            AddValues(m_pCompressionList, info.Values, &CTiffOptionsPage::CompressionName);
            // The last compression reported starts selected.
            m_pCompressionList->setCurrentIndex(m_pCompressionList->count() - 1);
        } else if (info.Kind == EncoderParameterKind::ColorDepth) {
            // Depths are kept whole; OfferDepths filters them for each compression.
            m_depths = info.Values;
        }
    }
    // Run once here, then at every compression change.
    OfferDepths();
    connect(m_pCompressionList, &QComboBox::currentIndexChanged, this, &CTiffOptionsPage::OfferDepths);
}

QString CTiffOptionsPage::CompressionName(qint32 nCode)
{
    switch (nCode) {
    case kTiffCompressionLzw:
        return tr("LZW");
    case kTiffCompressionCcitt3:
        return tr("CCITT group 3");
    case kTiffCompressionCcitt4:
        return tr("CCITT group 4");
    case kTiffCompressionRle:
        return tr("CCITT RLE");
    case kTiffCompressionNone:
        return tr("None");
    default:
        return QString::number(nCode);
    }
}

QString CTiffOptionsPage::ColorDepthName(qint32 nBitsPerPixel)
{
    // The encoder's 4 and 8 bits are palettes made for the picture, in colour.
    switch (nBitsPerPixel) {
    case 1:
        return tr("1 bit (black and white)");
    case 4:
        return tr("4 bits (16 colours)");
    case 8:
        return tr("8 bits (256 colours)");
    case 24:
        return tr("24 bits (true colour)");
    case 32:
        return tr("32 bits (with alpha)");
    default:
        // Other depths show their number of bits.
        return tr("%1 bits").arg(nBitsPerPixel);
    }
}

void CTiffOptionsPage::OfferDepths()
{
    const qint32 nCompression = SelectedValue(m_pCompressionList);
    const qint32 nDepth = SelectedValue(m_pColorDepthList);
    QList<qint32> offered;
    // With no compression selected (-1), every stored depth is offered.
    for (const qint32 nBits : std::as_const(m_depths))
        if (nCompression < 0 || TiffCompressionWritesDepth(nCompression, nBits))
            offered.append(nBits);
    // Blocks the depth list's signals while it is cleared and refilled, so the interim index
    // changes are not emitted.
    const QSignalBlocker blocker(m_pColorDepthList);
    m_pColorDepthList->clear();
    AddValues(m_pColorDepthList, offered, &CTiffOptionsPage::ColorDepthName);
    // The depth chosen so far stays while the compression writes it.
    const int nIndex = m_pColorDepthList->findData(nDepth);
    // Example: with 24 bits chosen and a compression that does not write 24, the last offered
    // depth is selected; an empty list gets index -1, which selects nothing.
    m_pColorDepthList->setCurrentIndex(nIndex >= 0 ? nIndex : m_pColorDepthList->count() - 1);
}

void CTiffOptionsPage::FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams)
{
    *ppParams = std::make_unique<EncoderParameters>(EncoderParameters {
        { EncoderParameterKind::Compression, SelectedValue(m_pCompressionList) },
        { EncoderParameterKind::ColorDepth, SelectedValue(m_pColorDepthList) },
    });
}
