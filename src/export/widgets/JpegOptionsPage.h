#pragma once

#include "export/widgets/EncoderOptionsPage.h"

class QComboBox;
class QLineEdit;
class QSlider;

// JPEG options: the quality, typed or set with the slider, and a
// transformation, offered as the JPEG encoder reports them.
class CJpegOptionsPage : public CEncoderOptionsPage {
    Q_OBJECT
public:
    explicit CJpegOptionsPage(QWidget* pParent = nullptr);

    // Even when the quality check fails the block is filled, after the
    // message: a number out of range as typed, otherwise the previous quality.
    void FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams) override;

    QLineEdit* QualityEdit() const { return m_pQualityEdit; }
    QSlider* QualitySlider() const { return m_pQualitySlider; }
    QComboBox* TransformationList() const { return m_pTransformationList; }

private:
    bool UpdateData(bool bSaveAndValidate);
    void OnSliderMoved(int nPosition);

    QLineEdit* m_pQualityEdit;
    QSlider* m_pQualitySlider;
    QComboBox* m_pTransformationList;
    quint32 m_nQuality = 100;
    int m_nTransformation = -1; // index in the list; none chosen at first
};
