#pragma once

#include <QByteArray>
#include <QString>

// File helpers for writes that could destroy user data or that land in shared directories.
namespace SafeFile {

// Creates AFileName exclusively: fails when the name exists (a symbolic link included, which is
// never followed), permissions owner-only. Returns an open file descriptor or -1 with errno set.
int CreateExclusive(const QString& AFileName);

// Writes AData to AFileName through a temporary file created exclusively beside it; the target is
// replaced only when the data is complete on disk. Throws ELernadoError with a Polish message.
void WriteWhole(const QString& AFileName, const QByteArray& AData);

// Reads a whole file. Throws ELernadoError with a Polish message when it cannot.
QByteArray ReadWhole(const QString& AFileName);

// The text of errno for messages.
QString ErrnoText(int AErrno);

} // namespace SafeFile
