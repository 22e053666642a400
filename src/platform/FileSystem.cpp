#include "platform/FileSystem.h"

#include <QFile>
#include <QFileDevice>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace FileSystem {

bool EntryExists(const QString& AName)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(AName).constData(), &info) == 0;
}

int OpenForReadingNoFollow(const QString& AName)
{
    return ::open(QFile::encodeName(AName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

std::uint32_t BlockSize(const QString& ADirectory)
{
    struct statvfs info {};
    if (ADirectory.isEmpty() || ::statvfs(QFile::encodeName(ADirectory).constData(), &info) != 0)
        return 0;
    // A block size beyond 1 MiB (some network file systems report their transfer size) would pad
    // every tag by that much; such a value is treated as unknown.
    if (info.f_bsize == 0 || info.f_bsize > 1024 * 1024)
        return 0;
    return static_cast<std::uint32_t>(info.f_bsize);
}

bool SyncToDisk(QFileDevice& AFile)
{
    if (!AFile.flush())
        return false;
    const int handle = AFile.handle();
    return handle >= 0 && ::fsync(handle) == 0;
}

} // namespace FileSystem
