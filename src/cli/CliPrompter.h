#pragma once

#include "support/Prompter.h"

#include <QSize>

// The batch tool's answers to the drawing imports, which still ask and tell
// through the prompter: what they would show in a box goes to standard
// error, prefixed with the file being worked on; the template size comes
// from the command line. Everything else the tool words itself.
class CCliPrompter : public IPrompter {
public:
    explicit CCliPrompter(const QString& strFile);

    MessageAnswer ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons) override;
    // The tool names its areas itself: the question is cancelled.
    bool AskAreaName(const QString& strProposal, QString& strName) override;
    // Answers with the size given on the command line; without one the question is cancelled.
    bool AskTemplateSize(int& nWidth, int& nHeight) override;
    std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) override;

    void SetTemplateSizeAnswer(const QSize& size) { m_size = size; }

private:
    QString m_strFile;
    QSize m_size;
};
