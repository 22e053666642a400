#pragma once

#include <QString>

// Asks the desktop to open an address in the default browser; the outcome is not reported.
void ShellOpen(const QString& AUrl);
