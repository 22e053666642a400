#pragma once

#include "platform/Dialogs.h"

class QWidget;

// The dialogs as message boxes and a file dialog over the given parent window.
class TWidgetDialogs : public TDialogs {
public:
    explicit TWidgetDialogs(QWidget* AParent = nullptr) : FParent(AParent) {}
    void SetParent(QWidget* AParent) { FParent = AParent; }
    void ShowError(const QString& ACaption, const QString& AMessage) override;
    void ShowInformation(const QString& ACaption, const QString& AMessage) override;
    bool AskYesNo(const QString& ACaption, const QString& AMessage) override;
    QString AskSaveFileName(const QString& ATitle, const QString& AFilter, const QString& ADefaultSuffix,
                            const QString& AStartName) override;

private:
    QWidget* FParent;
};
