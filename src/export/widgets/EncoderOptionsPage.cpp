/*
 * Helpers shared by the option pages: look up the parameters an encoder offers by MIME type, fill
 * a combo box from a value list through a naming function, and read back the selected item's data.
 */
#include "export/widgets/EncoderOptionsPage.h"

#include "support/EncoderLookup.h"

#include <QComboBox>

CEncoderOptionsPage::CEncoderOptionsPage(QWidget* pParent)
    : QWidget(pParent)
{
}

void CEncoderOptionsPage::FillEncoderParameters(std::unique_ptr<EncoderParameters>*) {}

QList<EncoderParameterInfo> CEncoderOptionsPage::EncoderParameterList(const QString& strMimeType)
{
    QUuid clsid;
    // A negative result means no encoder is found for the type.
    if (FindEncoderClsid(strMimeType, clsid) < 0)
        return {};
    return GetEncoderParameterList(clsid);
}

void CEncoderOptionsPage::AddValues(QComboBox* pList, const QList<qint32>& values, QString (*pName)(qint32))
{
    for (const qint32 nValue : values)
        pList->addItem(pName(nValue), nValue);
}

qint32 CEncoderOptionsPage::SelectedValue(const QComboBox* pList)
{
    return pList->currentIndex() < 0 ? -1 : pList->currentData().toInt();
}
