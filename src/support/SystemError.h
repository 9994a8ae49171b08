#pragma once

#include <QString>

// The error number left by the last failing system call of this thread.
int GetLastSystemError();

// Puts the system's message text for the error number into str and returns
// it; when the system has no text for the number, str keeps what it held.
QString& GetSystemErrorText(int nError, QString& str);
