#pragma once

#include "ModalAnswerer.h"
#include "ModelTestSupport.h"
#include "PickerAnswers.h"
#include "TestFiles.h"
#include "catalog/TemplatePicker.h"
#include "docview/DocManager.h"
#include "docview/DocTemplate.h"
#include "docview/TintoveraTemplateDoc.h"
#include "docview/View.h"
#include "model/PackedArchive.h"
#include "model/ViewPort.h"
#include "settings/FolderSettings.h"
#include "settings/RecentFileList.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

// A plain view of a document that the model may use as its view port.
class CPlainView : public CView, public IViewPort {
public:
    explicit CPlainView(CDocument* pDocument, QWidget* pParent = nullptr)
        : CView(pDocument, pParent)
    {
    }
    QPoint GetScrollPosition() const override { return {}; }
    float GetOffsetX() const override { return 0; }
    float GetOffsetY() const override { return 0; }
    void SetRedraw() override {}
    void InvalidateRegion(const QRegion&, bool) override {}
    void InvalidateAll(bool) override {}
    bool HasWindow() const override { return true; }
    QSize GetClientSize() const override { return viewport()->size(); }
    void SetScrollSizes(const QSize& total, const QSize&, const QSize&) override { m_scrollTotal = total; }

    QSize m_scrollTotal;
};

// A document manager over an MDI area that opens ".ctp" files as template
// documents, with a templates folder of its own in a temporary folder.
struct DocFixture {
    DocFixture()
        : manager(&area, &recent)
    {
        QDir(dir.path()).mkdir(QStringLiteral("templates"));
        g_folders.templatesFolder = Path(QStringLiteral("templates/"));
        manager.AddDocTemplate(std::make_unique<CDocTemplate>(
            QStringLiteral(".ctp"), 131, [] { return new CTintoveraTemplateDoc; }, [] { return new QMdiSubWindow; },
            [](CDocument* pDocument) { return new CPlainView(pDocument); }));
        area.resize(800, 600);
        area.show();
    }

    QString Path(const QString& strRelative) const { return dir.path() + QLatin1Char('/') + strRelative; }
    QString Write(const QString& strRelative, const QByteArray& content) const
    {
        return WriteFile(Path(strRelative), content);
    }
    static QByteArray Read(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CTintoveraTemplateDoc* Open(const QString& strPath)
    {
        return qobject_cast<CTintoveraTemplateDoc*>(manager.OpenDocumentFile(strPath));
    }

    QTemporaryDir dir;
    QMdiArea area;
    CRecentFileList recent { 16 };
    CDocManager manager;
};

// Runs the deletions that closing windows leaves behind: a closed frame
// goes first, then the document of its last view.
inline void FlushDeletes()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline CModalAnswerer::Answer CancelPicker()
{
    return [](QWidget* pModal) { CModalAnswerer::ClickButton(pModal, QStringLiteral("&Cancel")); };
}

// A model file as the container holds it, from a body.
inline QByteArray PackedFile(const QByteArray& body, const QString& strPassword = {})
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    CPackedArchive ar(&buffer, CArchive::store | CArchive::bNoFlushOnDelete, 0x10000, nullptr, strPassword, true);
    ar.Write(body);
    ar.Close();
    return file;
}
