/*
 * Answers the prompter without a user: messages go to standard error, questions are declined, and
 * only the template size is answered, from SetTemplateSizeAnswer.
 */
#include "cli/CliPrompter.h"

#include <cstdio>

CCliPrompter::CCliPrompter(const QString& strFile)
    : m_strFile(strFile)
{
}

MessageAnswer CCliPrompter::ShowMessage(const QString& strText, const QString&, MessageButtons buttons)
{
    std::fprintf(stderr, "tintovera-cli: %s: %s\n", qPrintable(m_strFile), qPrintable(strText));
    // The caption is dropped. Each button set gets its declining choice, Cancel or No, and a plain
    // Ok box gets Ok.
    switch (buttons) {
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    case MessageButtons::Ok: break;
    }
    return MessageAnswer::Ok;
}

bool CCliPrompter::AskAreaName(const QString&, QString&)
{
    return false;
}

bool CCliPrompter::AskTemplateSize(int& nWidth, int& nHeight)
{
    // A default QSize is invalid, so the question is declined unless a size was set.
    if (!m_size.isValid())
        return false;
    nWidth = m_size.width();
    nHeight = m_size.height();
    return true;
}

std::unique_ptr<IProgress> CCliPrompter::BeginProgress(const QString&)
{
    return nullptr;
}
