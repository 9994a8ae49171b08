#pragma once

#include "platform/ImageEncoders.h"

#include <QWidget>

#include <memory>

class QComboBox;

// A page of encoder options shown inside the export dialog.
class CEncoderOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit CEncoderOptionsPage(QWidget* pParent = nullptr);

    // Stores a new parameter block with the page's choices through ppParams;
    // a page without options leaves it alone.
    virtual void FillEncoderParameters(std::unique_ptr<EncoderParameters>* ppParams);

protected:
    // The parameters the installed encoder for the MIME type offers; empty when there is none.
    static QList<EncoderParameterInfo> EncoderParameterList(const QString& strMimeType);
    // Lists each value under its name, with the value as item data.
    static void AddValues(QComboBox* pList, const QList<qint32>& values, QString (*pName)(qint32));
    // Item data of the selected entry, -1 when none is selected.
    static qint32 SelectedValue(const QComboBox* pList);
};
