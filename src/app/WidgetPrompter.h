#pragma once

#include "support/widgets/Prompter.h"

class QWidget;

// The windowed program's prompter: real message boxes and progress windows,
// centred on the main window.
class CWidgetPrompter : public IPrompter {
public:
    explicit CWidgetPrompter(QWidget* pMainWindow = nullptr);
    void SetMainWindow(QWidget* pMainWindow) { m_pMainWindow = pMainWindow; }

    MessageAnswer ShowMessage(const QString& strText, const QString& strCaption, MessageButtons buttons) override;
    bool AskAreaName(const QString& strProposal, QString& strName) override;
    bool AskTemplateSize(const QSizeF& drawingSize, int& nWidth, int& nHeight) override;
    std::unique_ptr<IProgress> BeginProgress(const QString& strLine1) override;

private:
    QWidget* m_pMainWindow;
};
