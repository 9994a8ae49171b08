#pragma once

#include "support/Prompter.h"

// Answers every question of a fuzz input at once: messages are dropped, the
// size question is cancelled, no progress is shown.
class CSilentPrompter : public IPrompter {
public:
    MessageAnswer ShowMessage(const QString&, const QString&, MessageButtons) override { return MessageAnswer::Ok; }
    bool AskAreaName(const QString&, QString&) override { return false; }
    bool AskTemplateSize(int&, int&) override { return false; }
    std::unique_ptr<IProgress> BeginProgress(const QString&) override { return nullptr; }
};
