#pragma once

#include "export/widgets/EncoderOptionsPage.h"

class QComboBox;

// TIFF options: compression and colour depth, offered as the TIFF encoder
// reports them; the depth list holds only the depths the chosen compression
// writes.
class CTiffOptionsPage : public CEncoderOptionsPage {
    Q_OBJECT
public:
    explicit CTiffOptionsPage(QWidget* pParent = nullptr);

    void FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams) override;

    QComboBox* CompressionList() const { return m_pCompressionList; }
    QComboBox* ColorDepthList() const { return m_pColorDepthList; }

    // What the lists show for an encoder code, and for a number of bits per pixel.
    static QString CompressionName(qint32 nCode);
    static QString ColorDepthName(qint32 nBitsPerPixel);

private:
    void OfferDepths();

    QComboBox* m_pCompressionList;
    QComboBox* m_pColorDepthList;
    QList<qint32> m_depths; // every depth the encoder offers, in its order
};
