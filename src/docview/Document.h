#pragma once

#include "docview/CmdTarget.h"

#include <QList>
#include <QObject>
#include <QString>

class CTemplateModel;
class CView;

// A document: its path, title and modified flag, and the views that show it.
// The document types derive from it; the document manager opens, saves and
// closes them.
class CDocument : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CDocument(QObject* pParent = nullptr);
    ~CDocument() override;

    QString GetPathName() const { return m_strPathName; }
    // Sets the path; the title becomes the file's name unless bKeepTitle.
    void SetPathName(const QString& strPath, bool bKeepTitle = false);
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true);

    // The model this document holds; null for documents without one.
    virtual CTemplateModel* GetModel() { return nullptr; }

    const QList<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.isEmpty() ? nullptr : m_views.first(); }

    // Reads the file into the document; false after telling the user.
    virtual bool OnOpenDocument(const QString& strPath);
    // Writes the document to the file; false after telling the user.
    virtual bool OnSaveDocument(const QString& strPath);
    // Asked before the document closes; false keeps it open.
    virtual bool SaveModified();

signals:
    void TitleChanged();
    void ModifiedChanged(bool bModified);
    // The last view went; the document manager deletes the document.
    void LastViewRemoved();

private:
    friend class CView;
    void AddView(CView* pView);
    void RemoveView(CView* pView);

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    QList<CView*> m_views;
};
