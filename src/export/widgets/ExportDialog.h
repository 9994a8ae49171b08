#pragma once

#include "platform/ImageEncoders.h"

#include <QDialog>
#include <QUuid>

#include <memory>

class CEncoderOptionsPage;
class CJpegOptionsPage;
class CQvFileBrowseEdit;
class CTiffOptionsPage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Codes of the export formats, kept as the format list's item data.
enum class ExportFormat {
    Bmp = 1,
    Gif = 2,
    Jpeg = 3,
    Png = 5,
    Tiff = 6,
};

// Asks for the pixel size, file name and format of an exported picture, and
// for JPEG and TIFF the encoder options. The caller sets the size members
// before exec; after OK it reads them, the file name, and the encoder and
// parameter block stored through the pointers it gave.
class CExportDialog : public QDialog {
    Q_OBJECT
public:
    CExportDialog(QWidget* pParent, QUuid* pClsid, std::unique_ptr<EncoderParameters>* ppParams);
    ~CExportDialog() override;

    QString GetFileName() const;
    // Tells the dialog that its picture was written: the next proposal takes
    // the next number. Openings that export nothing leave the number free.
    void NoteExported();

    quint32 m_nWidth = 0;
    quint32 m_nHeight = 0;
    bool m_bKeepAspect = true;
    double m_dAspectRatio = 1.0; // width / height of the picture

    QLineEdit* WidthEdit() const { return m_pWidthEdit; }
    QLineEdit* HeightEdit() const { return m_pHeightEdit; }
    QCheckBox* KeepAspectCheck() const { return m_pKeepAspectCheck; }
    CQvFileBrowseEdit* FileNameEdit() const { return m_pFileNameEdit; }
    QComboBox* FormatList() const { return m_pFormatList; }
    CJpegOptionsPage* JpegPage() const { return m_pJpegPage; }
    CTiffOptionsPage* TiffPage() const { return m_pTiffPage; }
    QPushButton* OkButton() const { return m_pOkButton; }

    void accept() override;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnInitDialog();
    bool UpdateData(bool bSaveAndValidate);
    ExportFormat SelectedFormat() const;
    void OnFormatChange();
    void OnWidthEdited();
    void OnHeightEdited();
    void OnKeepAspectClicked();

    QUuid* m_pClsid;
    std::unique_ptr<EncoderParameters>* m_ppParams;
    QLineEdit* m_pWidthEdit;
    QLineEdit* m_pHeightEdit;
    QCheckBox* m_pKeepAspectCheck;
    CQvFileBrowseEdit* m_pFileNameEdit;
    QComboBox* m_pFormatList;
    QGroupBox* m_pOptionsGroup;
    CJpegOptionsPage* m_pJpegPage;
    CTiffOptionsPage* m_pTiffPage;
    QPushButton* m_pOkButton;
    CEncoderOptionsPage* m_pCurrentPage = nullptr;
    bool m_bInitialized = false;
    int m_nNumber = 0; // of the proposed name
};
