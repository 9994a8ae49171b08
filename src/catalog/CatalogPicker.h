#pragma once

#include "catalog/CatalogDialog.h"

class CPreviewBrowser;
class QLabel;
class QLineEdit;
class QPushButton;

// A picker of one document catalogue. Mode 0 picks an existing file (the
// focused thumbnail); mode 1 picks a folder and a typed name to save under.
// The template and mosavelle pickers differ only in their values.
class CCatalogPicker : public CCatalogDialog {
    Q_OBJECT
public:
    struct PickerValues {
        TreeKind tree;
        QString strCaption;
        QString strMask;      // of the listed files
        QString strExtension; // added to the typed name
        QString strPickMessage;
        QString strSaveMessage;
        QString strNameLabel;
    };

    // 0 pick, 1 save; other values leave the dialog's look as it is.
    void SetPickerMode(int nMode);
    int GetPickerMode() const { return m_nPickerMode; }
    // Mode 1, after OK: the selected folder, the name and the extension.
    QString GetResultPath() const { return m_strResultPath; }
    // Mode 0, after OK: the focused file, or empty when none was focused.
    QString GetFocusedPath() const;

    QLabel* MessageLine() const { return m_pMessage; }
    QLabel* NameLabel() const { return m_pNameLabel; }
    QLineEdit* NameEdit() const { return m_pNameEdit; }

    void accept() override;

protected:
    CCatalogPicker(const QString& strRootFolder, const PickerValues& values, int& nProposalCounter, QWidget* pParent);

    QPushButton* AddFilesButton() const { return m_pAddFiles; }
    QPushButton* DeleteFilesButton() const { return m_pDeleteFiles; }

private:
    // A double-click on a thumbnail (the focused one): OK for its file.
    void OnThumbnailActivated();

    PickerValues m_values;
    QString m_strResultPath;
    int m_nPickerMode = 0;
    CPreviewBrowser* m_pThumbs;
    QPushButton* m_pAddFiles;
    QPushButton* m_pDeleteFiles;
    QLabel* m_pMessage;
    QLabel* m_pNameLabel;
    QLineEdit* m_pNameEdit;
};
