#pragma once

#include "catalog/CatalogPicker.h"
#include "catalog/ThumbBrowser.h"
#include "export/widgets/ExportDialog.h"
#include "support/widgets/QvFileBrowseEdit.h"

#include "ModalAnswerer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// Answers a catalogue picker in save mode: types the name and presses OK.
// Any other window that comes up is closed.
inline CModalAnswerer::Answer SaveAsName(const QString& strName)
{
    return [strName](QWidget* pModal) {
        auto* pPicker = qobject_cast<CCatalogPicker*>(pModal);
        if (pPicker == nullptr) {
            pModal->close();
            return;
        }
        pPicker->NameEdit()->setText(strName);
        CModalAnswerer::ClickButton(pPicker, QStringLiteral("&OK"));
    };
}

// Answers a catalogue picker in pick mode with OK, after clicking the first
// thumbnail of the catalogue's top folder, or with nothing focused.
inline CModalAnswerer::Answer PickFirstFile(bool bClick = true)
{
    return [bClick](QWidget* pModal) {
        auto* pPicker = qobject_cast<CCatalogPicker*>(pModal);
        if (pPicker == nullptr) {
            pModal->close();
            return;
        }
        if (bClick) {
            for (CThumbBrowser* pThumbs : pPicker->findChildren<CThumbBrowser*>())
                QTest::mouseClick(pThumbs->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        }
        CModalAnswerer::ClickButton(pPicker, QStringLiteral("&OK"));
    };
}

// Answers the export dialog as a user would: the name typed (its extension
// follows the format), the format picked from the list, the width typed
// when given (the height follows the aspect), then OK.
inline CModalAnswerer::Answer ExportAs(const QString& strName, const QString& strFormat, int nWidth = 0)
{
    return [strName, strFormat, nWidth](QWidget* pModal) {
        auto* pDialog = qobject_cast<CExportDialog*>(pModal);
        if (pDialog == nullptr) {
            pModal->close();
            return;
        }
        QLineEdit* pName = pDialog->FileNameEdit()->Edit();
        pName->setFocus();
        pName->selectAll();
        QTest::keyClicks(pName, strName);
        QComboBox* pFormats = pDialog->FormatList();
        pFormats->setFocus();
        QTest::keyClick(pFormats, Qt::Key_Home);
        for (int i = 0; i < pFormats->findText(strFormat); ++i)
            QTest::keyClick(pFormats, Qt::Key_Down);
        if (nWidth > 0) {
            pDialog->WidthEdit()->setFocus();
            pDialog->WidthEdit()->selectAll();
            QTest::keyClicks(pDialog->WidthEdit(), QString::number(nWidth));
        }
        QTest::mouseClick(pDialog->OkButton(), Qt::LeftButton);
    };
}
