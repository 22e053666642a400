/*
 * Every dialog call goes through Dialogs(), which answers the object given to SetDialogs or, while
 * none is set, a static console object that prints each box to stderr as one "caption: message"
 * line.
 */
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
TConsoleDialogs ConsoleDialogs;
TDialogs* CurrentDialogs = nullptr;

void Print(const QString& ACaption, const QString& AMessage)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(ACaption), qUtf8Printable(AMessage));
}
} // namespace

void TConsoleDialogs::ShowError(const QString& ACaption, const QString& AMessage)
{
    Print(ACaption, AMessage);
}

void TConsoleDialogs::ShowInformation(const QString& ACaption, const QString& AMessage)
{
    Print(ACaption, AMessage);
}

bool TConsoleDialogs::AskYesNo(const QString& ACaption, const QString& AMessage)
{
    Print(ACaption, AMessage);
    // The console cannot ask, so every question is answered No.
    return false;
}

TDialogs& Dialogs()
{
    return CurrentDialogs ? *CurrentDialogs : ConsoleDialogs;
}

void SetDialogs(TDialogs* ADialogs)
{
    CurrentDialogs = ADialogs;
}

void ShowErrorMessage(const QString& AMessage)
{
    Dialogs().ShowError(QCoreApplication::applicationName(), AMessage);
}
