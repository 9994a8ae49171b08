#pragma once

#include "catalog/ThumbnailCache.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CFileDragData;
class CThumbnailLoader;
class QPainter;

// Shows the files of one folder as a grid of equal cells with a vertical
// scroll bar; the user picks cells with the mouse or the arrow keys, drags
// the picked files out and drops files in. Thumbnails are decoded off the
// user-interface thread, visible cells first, each file at most once per
// control; the cache survives LoadFolder.
//
// Paths: listed paths may be lower-cased for what is shown, sorted and
// compared (WantLowerCase); every file access, and every path this control
// hands out, is the real path.
class CThumbBrowser : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CThumbBrowser(QWidget* pParent = nullptr);
    ~CThumbBrowser() override;

    // Shows the files of the folder that match the mask list ("*.ctp",
    // "*.jpg|*.png"). Returns true.
    bool LoadFolder(const QString& strFolder, const QString& strMask);
    void Reset();
    void SetCellSize(int nWidth, int nHeight);
    void EnableDragDrop(bool bEnable);
    void SetMultiSelect(bool bEnable);
    // The size the control asks its layout for; the layout may give it more
    // or less, and the cells reflow to the width it has.
    void SetPreferredSize(const QSize& size)
    {
        m_preferredSize = size;
        updateGeometry();
    }
    QSize sizeHint() const override;

    QString GetFocusedPath() const;
    int GetSelectedPaths(QStringList& strPaths) const;
    // Deletes the files of the selected cells; a file that cannot be deleted
    // is reported with the system's text and stays, the others go.
    virtual void DeleteSelected();

    QString GetFolder() const { return m_strFolder; }
    QString GetMask() const { return m_strMask; }
    int GetFocus() const { return m_nFocus; }
    QList<int> GetSelection() const { return m_selection; }
    int GetCount() const { return static_cast<int>(m_display.size()); }
    QSize GetCellSize() const { return { m_nCellWidth, m_nCellHeight }; }
    int GetScrollOffset() const { return m_nScrollOffset; }
    // The shown (possibly lower-cased) path of a display position.
    QString GetDisplayPath(int nPosition) const;
    // How many files this control has decoded since it was created.
    int GetDecodeCount() const;
    // Whether every cell of the visible rows has its picture (or its
    // placeholder) ready.
    bool AreVisibleThumbnailsReady() const;
    // How many files the cache holds, and the bytes it takes: entries,
    // their paths and pictures.
    int GetCacheEntryCount() const { return m_cache.GetCount(); }
    qint64 GetCacheBytes() const { return m_cache.GetBytes(); }

signals:
    // A click or an arrow key picked a cell other than the focused one.
    void SelectionChanged(int nPreviousFocus, int nPicked);
    // A click or an arrow key picked the focused cell again.
    void Reselected(int nPreviousFocus, int nPicked);
    // After a right-button press has been handled.
    void RightClicked();
    // A thumbnail arrived from the loader; its cell is being repainted.
    void ThumbnailReady(int nPosition);
    // The left button was double-clicked on the focused cell: its file is to be opened.
    void Activated(int nPosition);

protected:
    // Whether a listed path is lower-cased for what is shown, sorted and
    // compared. True here.
    virtual bool WantLowerCase(const QString& strPath) const;
    // Makes the picture of one file for a cell of the given size, or a null
    // image for the placeholder cross. Runs on a pool thread: it must touch
    // nothing but the file and its arguments.
    using ThumbnailMaker = std::function<QImage(const QString& strFilePath, QSize cellSize)>;
    virtual ThumbnailMaker GetThumbnailMaker() const = 0;

    // Runs the drag of the given data (owned by the callee) with the move
    // action only and answers the action the target took.
    virtual Qt::DropAction RunDrag(CFileDragData* pData);

    // Geometry of the viewport (the client area).
    int GetColumns() const;
    int GetVisibleRows() const;
    int GetTotalRows() const;
    QRect GetCellRect(int nPosition) const;
    // The display position under a viewport point, or -1.
    int HitTest(const QPoint& point) const;

    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

    QString m_strFolder;
    QString m_strMask;
    QList<int> m_display;
    QList<int> m_selection;
    int m_nCellWidth = 50;
    int m_nCellHeight = 50;
    int m_nFocus = -1;
    int m_nScrollOffset = 0;

private:
    using CacheEntry = CThumbnailCache::Entry;

    void UpdateScrollBar();
    void Pick(int nPreviousFocus, int nPicked, Qt::KeyboardModifiers modifiers);
    void ScrollFocusIntoView();
    void PaintCell(QPainter& painter, int nPosition);
    void RequestThumbnails(int nFirst, int nLast);
    void OnThumbnailLoaded(quint64 nKey, const QImage& picture);
    void OnScrollAction(int nAction);
    void StartDrag();
    void FinishPress();

    CThumbnailCache m_cache;
    std::unique_ptr<CThumbnailLoader> m_pLoader;
    bool m_bDroppedOnSelf = false;
    bool m_bDragging = false;
    bool m_bDragDrop = false;
    bool m_bMultiSelect = false;
    // A press that may still become a drag: its pick waits for the release
    // or for the end of the drag.
    bool m_bPressPending = false;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    Qt::KeyboardModifiers m_pressModifiers;
    QPoint m_pressPoint;
    QSize m_preferredSize;
};
