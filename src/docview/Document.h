#pragma once

#include "docview/CmdTarget.h"
#include "support/widgets/Prompter.h"

#include <QList>
#include <QObject>
#include <QString>

class CDocTemplate;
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
    // A new path is announced, so that the recent-file list learns it.
    void SetPathName(const QString& strPath, bool bKeepTitle = false);
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true);

    // The document type that made this document; null for one made by hand.
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* pDocTemplate) { m_pDocTemplate = pDocTemplate; }

    // The model this document holds; null for documents without one.
    virtual CTemplateModel* GetModel() { return nullptr; }

    const QList<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.isEmpty() ? nullptr : m_views.first(); }

    // Reads the file into the document; false after telling the user.
    virtual bool OnOpenDocument(const QString& strPath);
    // Writes the document to the file; false after telling the user.
    virtual bool OnSaveDocument(const QString& strPath);
    // Asked before the document closes; false keeps it open. Unmodified
    // documents close without a question; otherwise the save prompt decides:
    // Cancel keeps the document, Yes saves it first (a failed save keeps it).
    virtual bool SaveModified();
    // "&Close": asks to save, then closes every window of the document.
    void OnFileClose();
    // Closes every window of the document without asking; the document goes
    // with its last view.
    void OnCloseDocument();

protected:
    // The framework's save prompt, "Save changes to %1?" with Yes, No and
    // Cancel, naming the path, else the title, else "Untitled".
    MessageAnswer AskSaveChanges() const;
    // Saves to the document's path; false when it has none or the save failed.
    virtual bool DoFileSave();
    // A view is leaving this document (it is still in the list).
    virtual void OnViewRemoved(CView*) {}

signals:
    void TitleChanged();
    void PathNameChanged();
    void ModifiedChanged(bool bModified);
    // A view went and others remain.
    void ViewRemoved();
    // The last view went; the document manager deletes the document.
    void LastViewRemoved();

private:
    friend class CView;
    void AddView(CView* pView);
    void RemoveView(CView* pView);

    CDocTemplate* m_pDocTemplate = nullptr;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    QList<CView*> m_views;
};
