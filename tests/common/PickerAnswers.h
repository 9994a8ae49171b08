#pragma once

#include "catalog/TemplatePicker.h"

#include "ModalAnswerer.h"

#include <QLineEdit>

// Answers the template picker in save mode: types the name and presses OK.
// Any other window that comes up is closed.
inline CModalAnswerer::Answer SaveAsName(const QString& strName)
{
    return [strName](QWidget* pModal) {
        auto* pPicker = qobject_cast<CTemplatePicker*>(pModal);
        if (pPicker == nullptr) {
            pModal->close();
            return;
        }
        pPicker->NameEdit()->setText(strName);
        CModalAnswerer::ClickButton(pPicker, QStringLiteral("&OK"));
    };
}
