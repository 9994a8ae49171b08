/*
 * Keeps one process-wide prompter pointer and a console fallback. AppPrompter returns the set
 * prompter or a function-local CConsolePrompter, and SetAppPrompter replaces the pointer.
 * CPrompterScope saves and restores the pointer, so nested scopes must end in reverse order. The
 * console prompter prints to standard error and declines each question.
 */
#include "support/widgets/Prompter.h"

#include <cstdio>

namespace {

IPrompter* g_pPrompter = nullptr;

} // namespace

MessageAnswer CConsolePrompter::ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons)
{
    const QByteArray line =
        (strCaption.isEmpty() ? strText : strCaption + QStringLiteral(": ") + strText).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    // With no user to ask, each button set returns its declining answer: Cancel, or No for Yes/No.
    // A lone Ok returns Ok.
    switch (buttons) {
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

bool CConsolePrompter::AskAreaName(const QString&, QString&)
{
    return false;
}

bool CConsolePrompter::AskTemplateSize(const QSizeF&, int&, int&)
{
    return false;
}

std::unique_ptr<IProgress> CConsolePrompter::BeginProgress(const QString&)
{
    return nullptr;
}

IPrompter& AppPrompter()
{
    static CConsolePrompter consolePrompter;
    return g_pPrompter != nullptr ? *g_pPrompter : consolePrompter;
}

void SetAppPrompter(IPrompter* pPrompter)
{
    g_pPrompter = pPrompter;
}

CPrompterScope::CPrompterScope(IPrompter& prompter)
    : m_pPrevious(g_pPrompter)
{
    g_pPrompter = &prompter;
}

CPrompterScope::~CPrompterScope()
{
    g_pPrompter = m_pPrevious;
}
