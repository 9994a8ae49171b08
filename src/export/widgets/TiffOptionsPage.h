#pragma once

#include "export/widgets/EncoderOptionsPage.h"

class QComboBox;

// TIFF options: compression and colour depth, offered as the TIFF encoder reports them.
class CTiffOptionsPage : public CEncoderOptionsPage {
    Q_OBJECT
public:
    explicit CTiffOptionsPage(QWidget* pParent = nullptr);

    void FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams) override;

    QComboBox* CompressionList() const { return m_pCompressionList; }
    QComboBox* ColorDepthList() const { return m_pColorDepthList; }

private:
    QComboBox* m_pCompressionList;
    QComboBox* m_pColorDepthList;
};
