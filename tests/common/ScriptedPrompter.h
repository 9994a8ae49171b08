#pragma once

#include "support/widgets/Prompter.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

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
        if (m_onMessage)
            m_onMessage();
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                          : MessageAnswer::Ok;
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

    // Answers with the next scripted size; an empty script cancels.
    bool AskTemplateSize(const QSizeF& drawingSize, int& nWidth, int& nHeight) override
    {
        ++m_nSizeQuestions;
        m_drawingSizes.append(drawingSize);
        if (m_sizes.isEmpty())
            return false;
        const QSize size = m_sizes.takeFirst();
        nWidth = size.width();
        nHeight = size.height();
        return true;
    }

    // Records line 1 as it is set, and counts the steps.
    std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) override
    {
        class CRecordingProgress : public IProgress {
        public:
            explicit CRecordingProgress(CScriptedPrompter& owner)
                : m_owner(owner)
            {
            }
            void SetText(const QString& strLine1) override { m_owner.m_progressTexts.append(strLine1); }
            void SetRange(int, int) override {}
            void SetStep(int) override {}
            void SetPos(int) override {}
            void StepIt() override { ++m_owner.m_nProgressSteps; }

        private:
            CScriptedPrompter& m_owner;
        };
        m_progressTexts.append(strLine1);
        return std::make_unique<CRecordingProgress>(*this);
    }

    QList<Message> m_messages;
    // Called while each message is shown, to see what else shows then.
    std::function<void()> m_onMessage;
    QList<MessageAnswer> m_answers;
    QStringList m_progressTexts;
    int m_nProgressSteps = 0;
    QStringList m_areaNames;
    QStringList m_areaNameProposals;
    QList<QSize> m_sizes;
    int m_nSizeQuestions = 0;
    QList<QSizeF> m_drawingSizes; // the drawing's extent each size question was asked with

private:
    CPrompterScope m_scope;
};
