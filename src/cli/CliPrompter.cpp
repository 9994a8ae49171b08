#include "cli/CliPrompter.h"

#include <cstdio>

CCliPrompter::CCliPrompter(const QString& strFile)
    : m_strFile(strFile)
{
}

MessageAnswer CCliPrompter::ShowMessage(const QString& strText, const QString&, MessageButtons buttons)
{
    m_messages.append(strText);
    std::fprintf(stderr, "tintovera-cli: %s: %s\n", qPrintable(m_strFile), qPrintable(strText));
    switch (buttons) {
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    case MessageButtons::Ok: break;
    }
    return MessageAnswer::Ok;
}

bool CCliPrompter::AskAreaName(const QString&, QString& strName)
{
    strName = m_strAreaName;
    return true;
}

bool CCliPrompter::AskTemplateSize(int&, int&)
{
    return false;
}

std::unique_ptr<IProgress> CCliPrompter::BeginProgress(const QString&)
{
    return nullptr;
}
