#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

// Makes thumbnails on a thread pool of its own and hands each result back to
// the thread that owns the loader, by a queued call. Requests of a later batch
// run before those of earlier ones, so the cells visible now come first.
class CThumbnailLoader : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<QImage(const QString& strFilePath, QSize cellSize)>;

    explicit CThumbnailLoader(QObject* pParent = nullptr);
    // Drops the requests not yet started and waits for the running ones.
    ~CThumbnailLoader() override;

    // Starts a new batch: its requests go before every earlier one.
    void BeginBatch() { ++m_nBatch; }
    // Queues one file; Loaded(nKey, ...) follows on this object's thread.
    void Request(quint64 nKey, const QString& strPath, QSize cellSize, const Maker& maker);
    // How many files the makers have been run on.
    int GetDecodeCount() const { return m_nDecodes.load(); }

signals:
    // A null picture means the file could not be made into a thumbnail.
    void Loaded(quint64 nKey, const QImage& picture);

private:
    QThreadPool m_pool;
    std::atomic<int> m_nDecodes { 0 };
    int m_nBatch = 0;
};
