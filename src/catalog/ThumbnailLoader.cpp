#include "catalog/ThumbnailLoader.h"

#include <QMetaObject>
#include <QRunnable>

CThumbnailLoader::CThumbnailLoader(QObject* pParent)
    : QObject(pParent)
{
}

CThumbnailLoader::~CThumbnailLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void CThumbnailLoader::Request(quint64 nKey, const QString& strPath, QSize cellSize, const Maker& maker)
{
    // The job touches only its own copies and the counter; the result travels as an event to
    // this object, which Qt drops if the loader is gone by then.
    m_pool.start(QRunnable::create([this, nKey, strPath, cellSize, maker] {
                     ++m_nDecodes;
                     const QImage picture = maker(strPath, cellSize);
                     QMetaObject::invokeMethod(
                         this, [this, nKey, picture] { emit Loaded(nKey, picture); }, Qt::QueuedConnection);
                 }),
                 m_nBatch);
}
