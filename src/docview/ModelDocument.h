#pragma once

#include "docview/Document.h"
#include "docview/UndoHistory.h"
#include "model/FileNotice.h"
#include "model/ModelChange.h"
#include "model/TemplateModel.h"
#include "support/Result.h"

#include <functional>
#include <memory>

// A document that holds one template model and keeps it in a file of the
// packed container: the open, the safe save and the save prompt that
// templates and mosavelles share. Each kind names its catalogue's picker for
// the save names. Reading and writing the file run on a worker (CFileJob);
// the document is untouched by one that fails or is cancelled.
class CModelDocument : public CDocument {
    Q_OBJECT
public:
    CTemplateModel* GetModel() override { return &m_model; }

    bool OnOpenDocument(const QString& strPath) override;
    // Writes a temporary file beside the old one and renames it into place
    // only once everything is written: a failure or a cancel keeps the old
    // file whole and the document modified.
    bool OnSaveDocument(const QString& strPath) override;
    // Yes saves (through the picker when there is no path yet); the document
    // closes after Yes only when that save happened.
    bool SaveModified() override;

    // Saves to the document's path, or under a name picked in the catalogue
    // when it has none yet. False when nothing was saved.
    bool OnFileSave();
    // Saves under a name picked in the catalogue. False when nothing was saved.
    bool OnFileSaveAs();

    // Gives the model the first view as its view port and lets it set the
    // scroll sizes; with no such view the model keeps none.
    void ConnectFirstView();

    // Runs one user action on the model and keeps what it changed as one
    // step of the history; bMarksModified says whether the action sets the
    // modified flag. Within an open edit the action becomes part of it.
    void RecordEdit(const QString& strName, bool bMarksModified, const std::function<void(CModelChange&)>& action);
    // An action that spans several events (a pen stroke): what happens
    // between the two calls is one step.
    void BeginEdit(const QString& strName, bool bMarksModified);
    CModelChange* GetOpenEdit() const { return m_pOpenEdit.get(); }
    void EndEdit();

    void OnEditUndo();
    void OnEditRedo();
    CUndoHistory& GetHistory() { return m_history; }

signals:
    // The texture groups the template names are others now: an edit, its
    // undo or its redo.
    void TextureGroupsChanged();

protected:
    CModelDocument(int nDocumentKind, QObject* pParent);

    // Shows what reading or writing the model's file had to tell, in order.
    static void ShowNotices(const FileNotices& notices);
    // Tells why a model file could not be read: a wrong password in the
    // container's words, a cancel not at all, anything else as the standard
    // failure to open.
    static void ReportOpenFailure(const CFailure& failure);

    // Asks for a folder and name in the document's catalogue; empty when cancelled.
    virtual QString PickSavePath() = 0;
    // The model has been read from a file (also from an empty one).
    virtual void AfterLoad() { ConnectFirstView(); }
    void OnViewRemoved(CView* pView) override;
    // The model has been stepped back or forth: the views and the Areas
    // panel show what changed.
    virtual void AfterHistoryStep(const CModelChange& change);

    CTemplateModel m_model;

    // The window that the progress of a worker's job (reading, writing,
    // importing) belongs to.
    QWidget* JobParent() const;

private:
    void ReportSaveFailure();
    // Saves under a picked name; only once the file is written does the
    // document take that name (title, windows and recent-file list follow).
    bool SaveUnderPickedName();

    // The view the model was given, so that its leaving is noticed.
    CView* m_pModelView = nullptr;
    CUndoHistory m_history;
    std::unique_ptr<CModelChange> m_pOpenEdit;
    QString m_strOpenEditName;
    bool m_bOpenEditMarks = false;
};
