#pragma once

#include "support/Progress.h"

#include <QSizeF>
#include <QString>

#include <memory>

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// What the headless layers ask of the user: message boxes and progress
// windows. The windowed program answers with real dialogs, the batch tool
// and the tests with their own answers.
class IPrompter {
public:
    virtual ~IPrompter() = default;
    // An empty caption means the application's title.
    virtual MessageAnswer ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons) = 0;
    // Asks for the name of a new area, the edit starting with the proposal.
    // False when the user cancels.
    virtual bool AskAreaName(const QString& strProposal, QString& strName) = 0;
    // Asks for the size of a new template in pixels, proposing the
    // proportions of the drawing's extent (none when it is empty). False
    // when the user cancels.
    virtual bool AskTemplateSize(const QSizeF& drawingSize, int& nWidth, int& nHeight) = 0;
    // Shows a progress window with line 1 set; it closes when the result is
    // destroyed. May return null where no progress can be shown.
    virtual std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) = 0;
};

// Writes messages to standard error and answers each question with its
// harmless choice (Cancel, No); shows no progress.
class CConsolePrompter : public IPrompter {
public:
    MessageAnswer ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons) override;
    bool AskAreaName(const QString& strProposal, QString& strName) override;
    bool AskTemplateSize(const QSizeF& drawingSize, int& nWidth, int& nHeight) override;
    std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) override;
};

// The prompter of this process: the console prompter until one is set.
IPrompter& AppPrompter();
// Makes pPrompter the process's prompter (not owned); null restores the console prompter.
void SetAppPrompter(IPrompter* pPrompter);

// Makes a prompter the process's prompter for the scope's lifetime.
class CPrompterScope {
public:
    explicit CPrompterScope(IPrompter& prompter);
    ~CPrompterScope();
    CPrompterScope(const CPrompterScope&) = delete;
    CPrompterScope& operator=(const CPrompterScope&) = delete;

private:
    IPrompter* m_pPrevious;
};
