#pragma once

#include "support/widgets/QvBrowseEdit.h"

#include <QString>

// A browse edit for file names: its button opens a file open or save dialog
// in the folder of the current name and puts the chosen path into the text.
class CQvFileBrowseEdit : public CQvBrowseEdit {
    Q_OBJECT
public:
    // Dialog flags.
    static constexpr quint32 kPathMustExist = 0x1;    // the chosen file's folder must exist
    static constexpr quint32 kFileMustExist = 0x2;    // open dialogs: only existing files
    static constexpr quint32 kEnableSizing = 0x4;     // the user may resize the dialog
    static constexpr quint32 kAllowMultiSelect = 0x8; // with kFileMustExist: several files, joined with ";"

    explicit CQvFileBrowseEdit(QWidget* pParent = nullptr);

    void SetDialogOptions(bool bOpen, quint32 nFlags);

    QString m_strDefExt; // without the dot, added to a name typed without extension
    quint32 m_nFlags = kPathMustExist | kFileMustExist | kEnableSizing;
    QString m_strFilter; // Qt name filters, separated by ";;"
    bool m_bOpen = true;

protected:
    void OnBrowse() override;

private:
    QString InitialFolder() const;
};
