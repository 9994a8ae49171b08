#pragma once

#include "catalog/CatalogPicker.h"
#include "catalog/ThumbBrowser.h"

#include "ModalAnswerer.h"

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
