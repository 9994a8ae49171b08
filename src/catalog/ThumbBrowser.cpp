/*
 * Lays out one folder's files as a grid of fixed-size cells scrolled by whole rows. The scroll
 * bar's value counts rows, and m_nScrollOffset is that value times the cell height, so geometry,
 * hit tests and painting all derive from it. m_display maps display positions to cache entries,
 * while m_selection and m_nFocus hold display positions, so any change to m_display must rebuild
 * or clear them. Painting asks the loader for the visible cells' thumbnails, and its Loaded signal
 * stores each picture and repaints its cell. A mouse press either picks at once or, with drag and
 * drop on and a selection, waits to become a drag or a click.
 */
#include "catalog/ThumbBrowser.h"

#include "catalog/CatalogFiles.h"
#include "catalog/FileDragData.h"
#include "catalog/ThumbnailLoader.h"
#include "support/AppIdentity.h"
#include "support/FolderWalk.h"
#include "support/PathParts.h"
#include "support/widgets/MessagePump.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// The picture area of a cell and the caption strip below it.
QRect PictureArea(int nWidth, int nHeight)
{
    // Leaves a 5-pixel margin on each side and 20 pixels below for the caption; a 50 by 50 cell
    // gives a 40 by 20 area at (5,5).
    return { 5, 5, nWidth - 10, nHeight - 30 };
}

QRect CaptionArea(int nWidth, int nHeight)
{
    // The caption strip ends at the cell's bottom edge. For a 50-pixel cell it spans y 30 to 49,
    // leaving a 5-pixel gap under the picture area.
    return { 5, nHeight - 20, nWidth - 10, 20 };
}

QFont CaptionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

bool IsArrowKey(int nKey)
{
    // Used by both event and keyPressEvent, so the keys claimed from shortcuts are exactly the
    // keys the control handles.
    return nKey == Qt::Key_Left || nKey == Qt::Key_Right || nKey == Qt::Key_Up || nKey == Qt::Key_Down;
}

} // namespace

CThumbBrowser::CThumbBrowser(QWidget* pParent)
    : QAbstractScrollArea(pParent)
    , m_pLoader(std::make_unique<CThumbnailLoader>())
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::ArrowCursor);
    // Single and page steps are both one row; OnScrollAction widens page moves to the visible
    // rows.
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(1);
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &CThumbBrowser::OnScrollAction);
    connect(m_pLoader.get(), &CThumbnailLoader::Loaded, this, &CThumbBrowser::OnThumbnailLoaded);
    // Gives the bar a valid empty range before any folder is loaded.
    UpdateScrollBar();
}

CThumbBrowser::~CThumbBrowser()
{
    // Running decodes finish before the cache goes.
    m_pLoader.reset();
}

int CThumbBrowser::GetColumns() const
{
    // Always at least one column, even when the viewport is narrower than a cell: with 50-pixel
    // cells, a 120-pixel viewport gives 2 and a 30-pixel one gives 1. Every position-to-cell
    // mapping divides by this value.
    return std::max(1, viewport()->width() / std::max(1, m_nCellWidth));
}

int CThumbBrowser::GetVisibleRows() const
{
    // Counts only rows that fit whole. A 120-pixel viewport with 50-pixel cells shows 2, and the
    // count is 0 when the viewport is shorter than one cell.
    return viewport()->height() / std::max(1, m_nCellHeight);
}

int CThumbBrowser::GetTotalRows() const
{
    const int nColumns = GetColumns();
    // Rounds up so that a partial last row counts: 7 files in 3 columns give (7+2)/3 = 3 rows, and
    // no files give 0.
    return (GetCount() + nColumns - 1) / nColumns;
}

QRect CThumbBrowser::GetCellRect(int nPosition) const
{
    // No focus (-1) gives an empty rectangle, which adds nothing to an update region.
    if (nPosition < 0)
        return {};
    const int nColumns = GetColumns();
    // Position 7 in 3 columns of 50-pixel cells is column 1, row 2, at x 50 and y 100 minus the
    // scroll offset. Cells above the viewport get negative tops.
    return { m_nCellWidth * (nPosition % nColumns), m_nCellHeight * (nPosition / nColumns) - m_nScrollOffset,
             m_nCellWidth, m_nCellHeight };
}

int CThumbBrowser::HitTest(const QPoint& point) const
{
    const int nColumns = GetColumns();
    // Points in the unused strip to the right of the last column hit nothing.
    if (point.x() < 0 || point.y() < 0 || point.x() >= nColumns * m_nCellWidth)
        return -1;
    // Adds the rows scrolled past, the rows under the point and the column. With 3 columns,
    // 50-pixel cells, offset 100 and point (60,70), this gives 6 + 3 + 1 = 10.
    const int nPosition = nColumns * (m_nScrollOffset / m_nCellHeight) + nColumns * (point.y() / m_nCellHeight)
                          + point.x() / m_nCellWidth;
    return nPosition < GetCount() ? nPosition : -1;
}

void CThumbBrowser::UpdateScrollBar()
{
    QScrollBar* pBar = verticalScrollBar();
    // The range counts rows, not pixels, and its maximum puts the last row at the bottom of the
    // view. For example, 10 rows with 4 visible give 0 to 6, and the range is 0 when everything
    // fits.
    pBar->setRange(0, std::max(0, GetTotalRows() - GetVisibleRows()));
    // A shrunk range may have moved the bar; the offset follows it.
    m_nScrollOffset = pBar->value() * m_nCellHeight;
}

void CThumbBrowser::Reset()
{
    // Clears the display, selection and focus but leaves m_cache alone, so a later load of the
    // same files finds their entries.
    m_display.clear();
    m_selection.clear();
    m_strFolder.clear();
    m_strMask.clear();
    m_nFocus = -1;
    m_nScrollOffset = 0;
    // The bar moves first so that UpdateScrollBar reads 0 into the offset.
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
}

bool CThumbBrowser::LoadFolder(const QString& strFolder, const QString& strMask)
{
    // Copies first: a reload passes the very members that Reset empties.
    const QString strNewFolder = strFolder;
    const QString strNewMask = strMask;
    Reset();
    m_strFolder = strNewFolder;
    m_strMask = strNewMask;

    QStringList strFiles;
    ListFolderFiles(m_strFolder, &strFiles, nullptr, false, true, true, m_strMask);

    struct Listed {
        QByteArray key; // the shown path's bytes: the sort order
        QString strShown;
        QString strPath;
    };
    std::vector<Listed> listed;
    listed.reserve(static_cast<size_t>(strFiles.size()));
    for (const QString& strPath : std::as_const(strFiles)) {
        // Each subclass decides per path whether the lower-cased form is the one shown and sorted
        // by; strPath keeps the real path for file access.
        QString strShown = WantLowerCase(strPath) ? strPath.toLower() : strPath;
        listed.push_back({ strShown.toUtf8(), std::move(strShown), strPath });
    }
    // Two real names that lower-case alike stay apart, in their own byte order.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.strPath.toUtf8() < b.strPath.toUtf8();
    });

    // m_display holds cache entry indexes, not paths. The shown text is rewritten on every load
    // because WantLowerCase may answer differently now.
    m_display.reserve(static_cast<qsizetype>(listed.size()));
    for (Listed& item : listed) {
        const int nEntry = m_cache.EntryFor(item.strPath);
        m_cache.At(nEntry).strShown = std::move(item.strShown);
        m_display.append(nEntry);
    }

    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    // Zeroed directly because the bar is already at 0 after Reset, so setValue(0) triggers no
    // scroll.
    m_nScrollOffset = 0;
    viewport()->update();
    return true;
}

void CThumbBrowser::SetCellSize(int nWidth, int nHeight)
{
    // Clamped to 1 because all geometry divides by both sizes. The scroll range and offset are not
    // recomputed here; the next load or resize does that.
    m_nCellWidth = std::max(1, nWidth);
    m_nCellHeight = std::max(1, nHeight);
}

void CThumbBrowser::EnableDragDrop(bool bEnable)
{
    m_bDragDrop = bEnable;
    // Both the control and its viewport must accept drops, since drag events arrive at the
    // viewport.
    setAcceptDrops(bEnable);
    viewport()->setAcceptDrops(bEnable);
}

void CThumbBrowser::SetMultiSelect(bool bEnable)
{
    m_bMultiSelect = bEnable;
}

QString CThumbBrowser::GetFocusedPath() const
{
    // Bounds-checked, so no focus (-1) or a stale focus gives an empty path.
    if (m_nFocus < 0 || m_nFocus >= GetCount())
        return {};
    return m_cache.At(m_display[m_nFocus]).strPath;
}

int CThumbBrowser::GetSelectedPaths(QStringList& strPaths) const
{
    strPaths.clear();
    // Paths come in the order of m_selection, which is sorted and free of duplicates; the return
    // value is their count.
    strPaths.reserve(m_selection.size());
    for (const int nPosition : m_selection)
        strPaths.append(m_cache.At(m_display[nPosition]).strPath);
    return static_cast<int>(strPaths.size());
}

QString CThumbBrowser::GetDisplayPath(int nPosition) const
{
    if (nPosition < 0 || nPosition >= GetCount())
        return {};
    return m_cache.At(m_display[nPosition]).strShown;
}

int CThumbBrowser::GetDecodeCount() const
{
    return m_pLoader->GetDecodeCount();
}

bool CThumbBrowser::AreVisibleThumbnailsReady() const
{
    const int nColumns = GetColumns();
    const int nFirst = nColumns * (m_nScrollOffset / m_nCellHeight);
    // Uses the same span as paintEvent: the first row shown, plus one row beyond the whole visible
    // rows to cover a partly shown row. A failed decode counts as ready because its cross is
    // drawn.
    const int nLast = std::min(GetCount(), nFirst + nColumns * (GetVisibleRows() + 1));
    for (int nPosition = nFirst; nPosition < nLast; ++nPosition) {
        const CacheEntry::State state = m_cache.At(m_display[nPosition]).state;
        if (state != CacheEntry::State::ready && state != CacheEntry::State::failed)
            return false;
    }
    return true;
}

bool CThumbBrowser::WantLowerCase(const QString&) const
{
    return true;
}

void CThumbBrowser::DeleteSelected()
{
    // Walks from the highest position down, so removing a display slot never shifts a position
    // still to be visited.
    QList<int> positions = m_selection;
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    for (const int nPosition : std::as_const(positions)) {
        const int nEntry = m_display[nPosition];
        const CResult<void> deleted = DeleteCatalogFile(m_cache.At(nEntry).strPath);
        if (!deleted) {
            QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), deleted.Failure().Message(), QMessageBox::Ok,
                            this);
            box.exec();
            // A file that could not be deleted keeps its cell, and the loop goes on with the rest.
            continue;
        }
        // Display values above the removed entry are decremented so they keep naming the same
        // cache entries after the removal.
        m_cache.Remove(nEntry);
        m_display.removeAt(nPosition);
        for (int& nValue : m_display) {
            if (nValue > nEntry)
                --nValue;
        }
    }
    // Selection and focus are dropped whatever failed, and the view returns to the top.
    m_selection.clear();
    m_nFocus = -1;
    m_nScrollOffset = 0;
    viewport()->update();
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    // Zeroed again because UpdateScrollBar took the offset from the bar's old value.
    m_nScrollOffset = 0;
}

void CThumbBrowser::Pick(int nPreviousFocus, int nPicked, Qt::KeyboardModifiers modifiers)
{
    const int nCount = GetCount();
    // Picks outside the grid, such as a click on empty space where HitTest gives -1, leave the
    // selection and focus as they were.
    if (nCount == 0 || nPicked < 0 || nPicked >= nCount)
        return;
    const QList<int> oldSelection = m_selection;

    // Shift selects the span from the focus to the picked cell without moving the focus, so
    // repeated Shift picks share one anchor: focus 2 and pick 5 select 2 to 5.
    if ((modifiers & Qt::ShiftModifier) && m_nFocus >= 0 && m_bMultiSelect) {
        m_selection.clear();
        for (int n = std::min(m_nFocus, nPicked); n <= std::max(m_nFocus, nPicked); ++n)
            m_selection.append(n);
    } else {
        // Control adds the cell; otherwise the selection becomes just this cell. A Control pick of
        // an already selected cell leaves it selected, and the dedupe below drops the repeat.
        if (!((modifiers & Qt::ControlModifier) && m_bMultiSelect))
            m_selection.clear();
        m_selection.append(nPicked);
        m_nFocus = nPicked;
    }
    // Sorted and unique, so contains and GetSelectedPaths see each position once.
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());

    // Selection and focus are final here: the events delivered below may
    // reach this control again.
    QRegion changed;
    // Only cells whose look changes are repainted: those leaving or entering the selection, plus
    // the old and new focus.
    auto addCell = [&](int nPosition) {
        if (nPosition >= 0 && nPosition < nCount)
            changed += GetCellRect(nPosition);
    };
    for (const int nPosition : oldSelection) {
        if (!m_selection.contains(nPosition))
            addCell(nPosition);
    }
    for (const int nPosition : std::as_const(m_selection)) {
        if (!oldSelection.contains(nPosition))
            addCell(nPosition);
    }
    addCell(nPreviousFocus);
    addCell(nPicked);
    viewport()->update(changed);
    PumpWaitingMessages();

    // Picking the focused cell again emits Reselected; any other pick emits SelectionChanged.
    if (nPreviousFocus == nPicked)
        emit Reselected(nPreviousFocus, nPicked);
    else
        emit SelectionChanged(nPreviousFocus, nPicked);
}

void CThumbBrowser::ScrollFocusIntoView()
{
    QScrollBar* pBar = verticalScrollBar();
    // Steps one row at a time until the focused cell lies wholly inside the viewport.
    for (;;) {
        const QRect cell = GetCellRect(m_nFocus);
        const int nBefore = pBar->value();
        if (cell.top() < 0)
            pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (cell.top() + m_nCellHeight > viewport()->height())
            pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else
            break;
        if (pBar->value() == nBefore)
            break; // a cell taller than the viewport never fits
    }
}

void CThumbBrowser::OnScrollAction(int nAction)
{
    // The bar's page is one row so that its range ends at the last row; a
    // page request still moves by the visible rows.
    QScrollBar* pBar = verticalScrollBar();
    // Moves by the visible rows but stops at the range ends: with 4 rows shown, value 3 and
    // maximum 6, a page down lands on 6.
    const int nRows = std::max(1, GetVisibleRows());
    if (nAction == QAbstractSlider::SliderPageStepAdd)
        pBar->setSliderPosition(std::min(pBar->maximum(), pBar->value() + nRows));
    else if (nAction == QAbstractSlider::SliderPageStepSub)
        pBar->setSliderPosition(std::max(0, pBar->value() - nRows));
}

void CThumbBrowser::scrollContentsBy(int, int)
{
    // Ignores Qt's pixel deltas and recomputes the offset from the bar's row value, as everywhere
    // else.
    const int nOffset = verticalScrollBar()->value() * m_nCellHeight;
    const int nMoved = m_nScrollOffset - nOffset;
    m_nScrollOffset = nOffset;
    // Scrolling up shifts the existing pixels down; scrolling down repaints the whole viewport
    // instead.
    if (nMoved > 0)
        viewport()->scroll(0, nMoved); // moves the pixels, repaints only the uncovered strip
    else if (nMoved < 0)
        viewport()->update();
}

QSize CThumbBrowser::sizeHint() const
{
    return m_preferredSize.isValid() ? m_preferredSize : QAbstractScrollArea::sizeHint();
}

void CThumbBrowser::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    // Width changes the column count and height changes the visible rows, so the range is
    // recomputed on every resize.
    UpdateScrollBar();
}

bool CThumbBrowser::event(QEvent* pEvent)
{
    // Arrow keys belong to the control, also inside a dialog.
    if (pEvent->type() == QEvent::ShortcutOverride && IsArrowKey(static_cast<QKeyEvent*>(pEvent)->key())) {
        pEvent->accept();
        return true;
    }
    return QAbstractScrollArea::event(pEvent);
}

void CThumbBrowser::keyPressEvent(QKeyEvent* pEvent)
{
    if (!IsArrowKey(pEvent->key())) {
        QAbstractScrollArea::keyPressEvent(pEvent);
        return;
    }
    pEvent->accept();
    const int nCount = GetCount();
    const int nColumns = GetColumns();
    int nTarget = -1;
    // With no focus, Right picks the first cell and Down picks the last cell of the first row.
    // That cell is out of range, and ignored, when the first row is not full; Left and Up do
    // nothing.
    if (m_nFocus < 0) {
        if (pEvent->key() == Qt::Key_Right)
            nTarget = 0;
        else if (pEvent->key() == Qt::Key_Down)
            nTarget = nColumns - 1;
        else
            return;
    } else {
        switch (pEvent->key()) {
        case Qt::Key_Left:
            nTarget = m_nFocus - 1;
            break;
        case Qt::Key_Right:
            nTarget = m_nFocus + 1;
            break;
        case Qt::Key_Up:
            nTarget = m_nFocus - nColumns;
            break;
        default:
            // Only arrow keys get here, so the default case is Down.
            nTarget = m_nFocus + nColumns;
            break;
        }
    }
    // Moves off either end, or Up and Down past the first or last row, are ignored. Left from a
    // row's first cell reaches the last cell of the row above.
    if (nTarget < 0 || nTarget >= nCount)
        return;
    Pick(m_nFocus, nTarget, pEvent->modifiers());
    // Keyboard picks scroll the new focus into view; mouse picks do not.
    ScrollFocusIntoView();
}

void CThumbBrowser::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton && pEvent->button() != Qt::RightButton) {
        QAbstractScrollArea::mousePressEvent(pEvent);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The press is stored so that FinishPress can replay it at release or after a drag.
    m_pressButton = pEvent->button();
    m_pressModifiers = pEvent->modifiers();
    m_pressPoint = pEvent->position().toPoint();
    if (m_bDragDrop && !m_selection.isEmpty()) {
        // The pick waits: a drag carries the cells selected before this press.
        m_bPressPending = true;
        return;
    }
    FinishPress();
}

void CThumbBrowser::mouseMoveEvent(QMouseEvent* pEvent)
{
    // A drag starts only while the pressed button is held and the mouse has moved at least the
    // platform drag distance from the press point.
    if (!m_bPressPending || !(pEvent->buttons() & m_pressButton)
        || (pEvent->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractScrollArea::mouseMoveEvent(pEvent);
        return;
    }
    m_bPressPending = false;
    // The whole drag runs first, so the waiting pick applies to whatever selection the drag left.
    StartDrag();
    FinishPress();
}

void CThumbBrowser::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // A release without a drag applies the waiting pick, so a click on a selected cell still picks
    // it.
    if (m_bPressPending && pEvent->button() == m_pressButton) {
        m_bPressPending = false;
        FinishPress();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(pEvent);
}

void CThumbBrowser::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // The first click of the two has picked the cell already.
    const int nPosition = HitTest(pEvent->position().toPoint());
    if (pEvent->button() == Qt::LeftButton && nPosition >= 0 && nPosition == m_nFocus) {
        pEvent->accept();
        emit Activated(nPosition);
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(pEvent);
}

void CThumbBrowser::FinishPress()
{
    // The button is read before Pick, because Pick lets waiting events run and they may overwrite
    // the stored press.
    const Qt::MouseButton button = m_pressButton;
    Pick(m_nFocus, HitTest(m_pressPoint), m_pressModifiers);
    if (button == Qt::RightButton)
        emit RightClicked();
}

Qt::DropAction CThumbBrowser::RunDrag(CFileDragData* pData)
{
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pData);
    // Only a move is offered, so the result is either the move action or a refusal, as when the
    // drag is cancelled.
    return pDrag->exec(Qt::MoveAction, Qt::MoveAction);
}

void CThumbBrowser::StartDrag()
{
    QStringList strPaths;
    GetSelectedPaths(strPaths);
    auto* pData = new CFileDragData(strPaths);
    // The QPointer turns null if the drag data is destroyed during the drag, so it is never read
    // after deletion.
    const QPointer<CFileDragData> dragData(pData);
    m_bDroppedOnSelf = false;
    // Lets dropEvent recognise a drop onto this same control and leave it alone.
    m_bDragging = true;
    const Qt::DropAction action = RunDrag(pData);
    m_bDragging = false;
    // A refused or cancelled drag, or a drop on this control, changes nothing.
    if (action != Qt::MoveAction || m_bDroppedOnSelf)
        return;
    if (!dragData || !dragData->WasReceived()) {
        // A file manager moves the files itself: show what is left.
        LoadFolder(m_strFolder, m_strMask);
        return;
    }
    // Only files whose copy exists go, so a failed copy or a drop on the
    // folder the files came from never loses one.
    QList<int> copied;
    for (const int nPosition : std::as_const(m_selection)) {
        if (dragData->WasCopied(m_cache.At(m_display[nPosition]).strPath))
            copied.append(nPosition);
    }
    if (copied.isEmpty())
        return;
    m_selection = copied;
    DeleteSelected();
}

void CThumbBrowser::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!pEvent->mimeData()->hasUrls()) {
        pEvent->ignore();
        return;
    }
    // Move is preferred whenever the source offers it.
    pEvent->setDropAction((pEvent->possibleActions() & Qt::MoveAction) ? Qt::MoveAction : pEvent->proposedAction());
    pEvent->accept();
}

void CThumbBrowser::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // Drag moves get the same answer as the drag enter.
    dragEnterEvent(static_cast<QDragEnterEvent*>(pEvent));
}

void CThumbBrowser::dropEvent(QDropEvent* pEvent)
{
    if (!pEvent->mimeData()->hasUrls()) {
        pEvent->ignore();
        return;
    }
    pEvent->setDropAction((pEvent->possibleActions() & Qt::MoveAction) ? Qt::MoveAction : pEvent->proposedAction());
    pEvent->accept();
    if (m_bDragging) {
        m_bDroppedOnSelf = true;
        return;
    }
    // Checked before copying, so the folder is reloaded only when at least one local file was
    // dropped.
    const bool bAnyFile = !DroppedLocalFiles(pEvent->mimeData()).isEmpty();
    CopyDroppedFiles(pEvent->mimeData(), m_strFolder);
    if (bAnyFile)
        LoadFolder(m_strFolder, m_strMask);
}

void CThumbBrowser::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(viewport());
    // The dirty rectangle is filled first because the viewport paints opaquely, so the strip right
    // of the last column and below the last row stays clean.
    painter.fillRect(pEvent->rect(), palette().color(QPalette::Base));
    const int nColumns = GetColumns();
    const int nFirst = nColumns * (m_nScrollOffset / m_nCellHeight);
    const int nLast = std::min(GetCount(), nFirst + nColumns * (GetVisibleRows() + 1));
    // Requests pictures for every cell in the visible span, even outside the dirty region, so a
    // partial repaint still starts their decodes.
    RequestThumbnails(nFirst, nLast);
    painter.setFont(CaptionFont());
    for (int nPosition = nFirst; nPosition < nLast; ++nPosition) {
        // Only the cells that meet the dirty region are drawn.
        if (pEvent->region().intersects(GetCellRect(nPosition)))
            PaintCell(painter, nPosition);
    }
}

void CThumbBrowser::RequestThumbnails(int nFirst, int nLast)
{
    // The loader batch is opened and the maker fetched only when some cell needs a decode, so
    // repaints of ready cells do neither.
    bool bBatch = false;
    ThumbnailMaker maker;
    for (int nPosition = nFirst; nPosition < nLast; ++nPosition) {
        CacheEntry& entry = m_cache.At(m_display[nPosition]);
        if (entry.state != CacheEntry::State::notRequested)
            continue;
        if (!bBatch) {
            m_pLoader->BeginBatch();
            maker = GetThumbnailMaker();
            bBatch = true;
        }
        // Marked as requested before the request, so paints made before the result arrives do not
        // ask again.
        entry.state = CacheEntry::State::requested;
        m_pLoader->Request(entry.nKey, entry.strPath, GetCellSize(), maker);
    }
}

void CThumbBrowser::PaintCell(QPainter& painter, int nPosition)
{
    const CacheEntry& entry = m_cache.At(m_display[nPosition]);
    const QRect cell = GetCellRect(nPosition);
    // The focused cell is drawn selected even when it is not in m_selection.
    const bool bSelected = nPosition == m_nFocus || m_selection.contains(nPosition);
    const QPalette& colours = palette();
    const QColor ground = colours.color(bSelected ? QPalette::Highlight : QPalette::Base);
    const QColor ink = colours.color(bSelected ? QPalette::HighlightedText : QPalette::Text);

    painter.save();
    painter.setClipRect(cell);
    painter.translate(cell.topLeft());
    painter.fillRect(0, 0, cell.width(), cell.height(), ground);
    if (entry.state == CacheEntry::State::failed) {
        // The placeholder: a framed cross.
        painter.setPen(ink);
        painter.drawRect(0, 0, cell.width() - 1, cell.height() - 1);
        painter.drawLine(0, 0, cell.width(), cell.height());
        painter.drawLine(cell.width(), 0, 0, cell.height());
    } else {
        // A cell whose decode is still running shows only its caption.
        if (entry.state == CacheEntry::State::ready) {
            const QRect area = PictureArea(cell.width(), cell.height());
            // A smaller picture is centred and a larger one starts at the area's top-left and is
            // clipped. For example, a 30 by 10 picture in a 40 by 20 area is offset by 5 and 5.
            const int dx = std::max(0, (area.width() - entry.picture.width()) / 2);
            const int dy = std::max(0, (area.height() - entry.picture.height()) / 2);
            painter.save();
            painter.setClipRect(area, Qt::IntersectClip);
            painter.drawImage(area.left() + dx, area.top() + dy, entry.picture);
            painter.restore();
        }
        const QRect caption = CaptionArea(cell.width(), cell.height());
        // The title of the shown path is elided at the right to fit the caption width.
        const QString strTitle =
            painter.fontMetrics().elidedText(GetPathTitle(entry.strShown), Qt::ElideRight, caption.width());
        painter.setPen(ink);
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, strTitle);
    }
    painter.restore();

    // The focus frame is drawn after restore, so it is neither clipped nor translated and
    // surrounds the whole cell.
    if (nPosition == m_nFocus) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = cell;
        option.backgroundColor = ground;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CThumbBrowser::OnThumbnailLoaded(quint64 nKey, const QImage& picture)
{
    const int nEntry = m_cache.SetPicture(nKey, picture);
    if (nEntry < 0)
        return; // deleted meanwhile
    // The entry may be in the cache without being in this load's display, for example from an
    // earlier folder; no cell is repainted then.
    const int nPosition = static_cast<int>(m_display.indexOf(nEntry));
    if (nPosition < 0)
        return;
    viewport()->update(GetCellRect(nPosition));
    emit ThumbnailReady(nPosition);
}
