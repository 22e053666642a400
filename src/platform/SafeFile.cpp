/*
 * File reads and writes whose failures surface as ELernadoError, with a Polish message that names
 * the file and the system's reason; CreateExclusive instead reports through errno, which ErrnoText
 * turns into text.
 */
#include "platform/SafeFile.h"

#include "platform/LernadoError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

QString ErrnoText(int AErrno)
{
    return QString::fromLocal8Bit(std::strerror(AErrno));
}

int CreateExclusive(const QString& AFileName)
{
    const QByteArray name = QFile::encodeName(AFileName);
    // O_EXCL together with O_NOFOLLOW makes open fail on any existing name, a symbolic link
    // included, and the new file gets mode 0600.
    return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

void WriteWhole(const QString& AFileName, const QByteArray& AData)
{
    // QSaveFile writes into a new, exclusively created file beside the target and renames it over
    // the target only on commit, so a failure leaves the earlier file untouched.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ELernadoError(
            QStringLiteral("Nie można utworzyć pliku %1: %2").arg(AFileName, file.errorString()));
    // A short write is caught as well as a failed commit; without a commit QSaveFile discards its
    // temporary file, so the target keeps its earlier content.
    if (file.write(AData) != AData.size() || !file.commit())
        throw ELernadoError(
            QStringLiteral("Nie można zapisać pliku %1: %2").arg(AFileName, file.errorString()));
}

QByteArray ReadWhole(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ELernadoError(
            QStringLiteral("Nie można otworzyć pliku %1: %2").arg(AFileName, file.errorString()));
    QByteArray data = file.readAll();
    // readAll reports no failure by itself, so the device's error state is checked after it.
    if (file.error() != QFileDevice::NoError)
        throw ELernadoError(
            QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, file.errorString()));
    return data;
}

} // namespace SafeFile
