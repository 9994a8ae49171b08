#pragma once

#include "platform/ImageEncoders.h"
#include "support/Result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class CProgressDialog;
class CTemplateModel;
class QWidget;

// Runs an export on a worker thread while the progress window shows it. The
// export stays as modal as it was when it held the window's thread: no
// window but the progress window takes input until it is over, so the model
// cannot change, and widgets that render the model when painted (the
// document's views) wait with their painting, since rendering refreshes
// caches of the model that the worker reads. Everything else keeps
// painting, and the progress window's Cancel (or closing it) stops the export.
class CExportJob : public QObject {
    Q_OBJECT
public:
    explicit CExportJob(QWidget* pWindow);

    // A widget whose painting (its own and its children's) renders the model.
    void HoldPainting(QWidget* pWidget);
    // Exports as ExportPicture does and returns its result once the worker
    // is done; a cancel gives a cancelled result.
    CResult<void> Run(CTemplateModel& model, const QSize& size, const QString& strPath, const QUuid& clsid,
                      const EncoderParameters* pParams);

    // The progress window while Run runs, else null.
    CProgressDialog* Progress() const { return m_pProgress; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool IsHeld(const QWidget* pWidget) const;
    bool IsInProgressWindow(QObject* pObject) const;

    QWidget* m_pWindow;
    QList<QPointer<QWidget>> m_held;
    CProgressDialog* m_pProgress = nullptr;
};
