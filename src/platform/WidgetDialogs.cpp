/*
 * Shows each dialog modally over FParent, which may be null for a top-level box, and returns only
 * after the user has answered.
 */
#include "platform/WidgetDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

void TWidgetDialogs::ShowError(const QString& ACaption, const QString& AMessage)
{
    QMessageBox::critical(FParent, ACaption, AMessage);
}

void TWidgetDialogs::ShowInformation(const QString& ACaption, const QString& AMessage)
{
    QMessageBox::information(FParent, ACaption, AMessage);
}

bool TWidgetDialogs::AskYesNo(const QString& ACaption, const QString& AMessage)
{
    // Built as an object rather than through a static helper so the box carries the Warning icon
    // and just the Yes and No buttons; any result other than Yes counts as No.
    QMessageBox box(QMessageBox::Warning, ACaption, AMessage, QMessageBox::Yes | QMessageBox::No, FParent);
    return box.exec() == QMessageBox::Yes;
}

QString TWidgetDialogs::AskSaveFileName(const QString& ATitle, const QString& AFilter,
                                        const QString& ADefaultSuffix, const QString& AStartName)
{
    QFileDialog dialog(FParent, ATitle, AStartName, AFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(ADefaultSuffix);
    // Overwrite confirmation stays on, and the default suffix is added when the typed name has
    // none.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
