#pragma once

#include "support/Prompter.h"

#include <QStringList>

// The batch tool's prompter: what the model would show in a box goes to
// standard error, prefixed with the file being worked on; questions are
// answered from the command line.
class CCliPrompter : public IPrompter {
public:
    explicit CCliPrompter(const QString& strFile);

    MessageAnswer ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons) override;
    bool AskAreaName(const QString& strProposal, QString& strName) override;
    // Cancels: a drawing becomes a template by 'import' and its size argument.
    bool AskTemplateSize(int& nWidth, int& nHeight) override;
    std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) override;

    void SetAreaNameAnswer(const QString& strName) { m_strAreaName = strName; }
    const QStringList& GetMessages() const { return m_messages; }

private:
    QString m_strFile;
    QString m_strAreaName;
    QStringList m_messages;
};
