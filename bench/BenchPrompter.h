#pragma once

#include "support/widgets/Prompter.h"

#include <QSize>

// Answers every question at once, as a user who accepts each proposal would;
// the template size is the one given.
class CBenchPrompter : public IPrompter {
public:
    explicit CBenchPrompter(QSize templateSize = QSize())
        : m_templateSize(templateSize)
    {
    }
    MessageAnswer ShowMessage(const QString&, const QString&, MessageButtons) override { return MessageAnswer::Ok; }
    bool AskAreaName(const QString& strProposal, QString& strName) override
    {
        strName = strProposal;
        return true;
    }
    bool AskTemplateSize(const QSizeF&, int& nWidth, int& nHeight) override
    {
        nWidth = m_templateSize.width();
        nHeight = m_templateSize.height();
        return m_templateSize.isValid();
    }
    std::unique_ptr<IProgress> BeginProgress(const QString&) override { return nullptr; }

private:
    QSize m_templateSize;
};
