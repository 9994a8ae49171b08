#pragma once

#include "support/Result.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class CArchive;

// A named group of regions, listed by name, sharing one fill image. Copies
// take the name, the members and a clone of the image, never the fill
// changed flag: when the model's list shifts areas down, each slot keeps its flag.
class CArea {
public:
    CArea() = default;
    CArea(const CArea& other);
    CArea& operator=(const CArea& other);

    QString GetName() const { return m_strName; }
    void SetName(const QString& strName) { m_strName = strName; }

    // False, changing nothing, when the name is listed already (exact comparison).
    bool AddMember(const QString& strName);
    // Appends without looking for duplicates.
    void Add(const QString& strName) { m_members.append(strName); }
    int GetSize() const { return static_cast<int>(m_members.size()); }
    const QString& GetAt(int nIndex) const { return m_members.at(nIndex); }
    void RemoveAt(int nIndex) { m_members.removeAt(nIndex); }
    const QStringList& GetMembers() const { return m_members; }
    void SetMembers(const QStringList& members) { m_members = members; }

    const QImage* GetFillImage() const { return m_pFillImage.get(); }
    // Keeps a clone of the image; the flag is set unless the image is the area's own.
    const QImage* SetFillImage(const QImage& image);
    // No fill any more; the regions that showed it are drawn again.
    void ResetFillImage();
    bool IsFillChanged() const { return m_bFillChanged; }
    void ClearFillChanged() { m_bFillChanged = false; }

    void Clear();
    // Name, member count, member names, fill image block (JPEG, quality 100).
    // Loading refuses, as undecodable, a fill image that would not fit in
    // memory beside the bytes that other pictures already hold. A fill image
    // that cannot be read or stored is a failure with the text the user is
    // shown; the area is read or stored without it all the same.
    CResult<void> Serialize(CArchive& ar, qint64 nHeldPictureBytes = 0);

private:
    QStringList m_members;
    bool m_bFillChanged = true;
    std::unique_ptr<QImage> m_pFillImage;
    QString m_strName;
};
