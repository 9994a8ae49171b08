#pragma once

#include "model/PackedArchive.h"
#include "model/TemplateModel.h"
#include "platform/Rgn.h"

#include <QFile>
#include <QImage>
#include <QRegion>

#include <memory>

// A template of nColumns x nRows rectangular cells filling a picture of the
// size (margins included): a rectangle outline and a mask line around each
// cell, a region inside each (3 pixels clear of the lines) and an area of
// one region per cell, named "Cell 1", "Cell 2", ...; it allows the texture
// groups named in groups.
inline void BuildCellTemplate(CTemplateModel& model, const QSize& size, int nColumns, int nRows,
                              const QStringList& groups = {})
{
    model.SetStrings(groups);
    const double dCellW = double(size.width() - 20) / nColumns;
    const double dCellH = double(size.height() - 20) / nRows;
    for (int j = 0; j < nRows; ++j) {
        for (int i = 0; i < nColumns; ++i) {
            auto pOutline = std::make_unique<COutline>();
            pOutline->GetPath().AddRectangle(QRectF(i * dCellW, j * dCellH, dCellW, dCellH));
            model.AppendOutline(std::move(pOutline));
        }
    }
    model.BuildMask(size.width() - 20, size.height() - 20);
    for (int j = 0; j < nRows; ++j) {
        for (int i = 0; i < nColumns; ++i) {
            const QRect cell(QPoint(10 + int(i * dCellW) + 3, 10 + int(j * dCellH) + 3),
                             QPoint(10 + int((i + 1) * dCellW) - 3, 10 + int((j + 1) * dCellH) - 3));
            CRgn rgn;
            rgn.SetRegion(QRegion(cell));
            auto pRegion = std::make_unique<CRegion>();
            pRegion->SetRegion(&rgn);
            model.AppendRegion(std::move(pRegion));
        }
    }
    for (int n = 0; n < model.GetRegionCount(); ++n) {
        model.DeselectAllRegions();
        model.GetRegion(n)->SetSelected(true);
        model.CreateAreaFromSelection(QStringLiteral("Cell %1").arg(n + 1));
    }
    model.DeselectAllRegions();
}

// A texture of one colour.
inline QImage SolidTexture(QRgb rgb, int nSide = 16)
{
    QImage image(nSide, nSide, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

// Writes the model as the documents do, in the packed container.
inline bool WriteModelFile(CTemplateModel& model, const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CPackedArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, QString(), true);
    model.Serialize(ar);
    ar.Close();
    return true;
}
