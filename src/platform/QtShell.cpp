/*
 * Hands the address to the desktop's URL handler, ignoring the result.
 */
#include "platform/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QString& AUrl)
{
    QDesktopServices::openUrl(QUrl(AUrl));
}
