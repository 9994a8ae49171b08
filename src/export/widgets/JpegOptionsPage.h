#pragma once

#include "export/widgets/EncoderOptionsPage.h"

class QComboBox;
class QSlider;
class QSpinBox;

// JPEG options: the quality, typed or set with the slider (the two always
// show the same number), and a transformation, offered as the JPEG encoder
// reports them.
class CJpegOptionsPage : public CEncoderOptionsPage {
    Q_OBJECT
public:
    explicit CJpegOptionsPage(QWidget* pParent = nullptr);

    void FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams) override;

    QSpinBox* QualityBox() const { return m_pQualityBox; }
    QSlider* QualitySlider() const { return m_pQualitySlider; }
    QComboBox* TransformationList() const { return m_pTransformationList; }

    // What the transformation list shows for an encoder code.
    static QString TransformationName(qint32 nCode);

private:
    QSpinBox* m_pQualityBox;
    QSlider* m_pQualitySlider;
    QComboBox* m_pTransformationList;
};
