#pragma once

#include <QString>
#include <QStringList>

// The message boxes and the save dialog, behind one small interface. The program installs the
// widget implementation at start; the command-line tool keeps the default, which prints errors to
// stderr and answers questions with their safe choice; tests install a recorder.
class TDialogs {
public:
    virtual ~TDialogs() = default;
    // The standard error message box.
    virtual void ShowError(const QString& ACaption, const QString& AMessage) = 0;
    // An information box with an OK button.
    virtual void ShowInformation(const QString& ACaption, const QString& AMessage) = 0;
    // A Yes/No box with the exclamation icon; true for Yes.
    virtual bool AskYesNo(const QString& ACaption, const QString& AMessage) = 0;
    // A file-save dialog; an empty result means cancelled.
    virtual QString AskSaveFileName(const QString& ATitle, const QString& AFilter,
                                    const QString& ADefaultSuffix, const QString& AStartName) = 0;
};

// Prints to stderr; questions are answered No, the save dialog is cancelled.
class TConsoleDialogs : public TDialogs {
public:
    void ShowError(const QString& ACaption, const QString& AMessage) override;
    void ShowInformation(const QString& ACaption, const QString& AMessage) override;
    bool AskYesNo(const QString& ACaption, const QString& AMessage) override;
    QString AskSaveFileName(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
};

// The dialogs in use: the console ones until SetDialogs installs others. The installed object is
// not owned and must outlive its use; SetDialogs(nullptr) returns to the console ones.
TDialogs& Dialogs();
void SetDialogs(TDialogs* ADialogs);

// The application's standard error message box: the message under the application's title.
void ShowErrorMessage(const QString& AMessage);
