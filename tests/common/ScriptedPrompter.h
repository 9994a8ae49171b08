#pragma once

#include "support/Prompter.h"

#include <QList>
#include <QString>

// A prompter for tests: records every message and answers from a script
// (Ok, or the first button, once the script is used up).
class CScriptedPrompter : public IPrompter {
public:
    struct Message {
        QString strText;
        QString strCaption;
        MessageButtons buttons;
    };

    CScriptedPrompter()
        : m_scope(*this)
    {
    }

    MessageAnswer ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons) override
    {
        m_messages.append({ strText, strCaption, buttons });
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

    // Answers with the next scripted name; an empty script cancels.
    bool AskAreaName(const QString& strProposal, QString& strName) override
    {
        m_areaNameProposals.append(strProposal);
        if (m_areaNames.isEmpty())
            return false;
        strName = m_areaNames.takeFirst();
        return true;
    }

    std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) override
    {
        m_progressTexts.append(strLine1);
        return nullptr;
    }

    QList<Message> m_messages;
    QList<MessageAnswer> m_answers;
    QStringList m_progressTexts;
    QStringList m_areaNames;
    QStringList m_areaNameProposals;

private:
    CPrompterScope m_scope;
};
