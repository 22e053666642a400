#pragma once

#include <QString>
#include <cstdint>

class QFileDevice;

// File-system queries and operations that Qt does not offer in the form the tag writer needs.
namespace FileSystem {

// True when a directory entry of that name exists, a dangling symbolic link included.
bool EntryExists(const QString& AName);

// Opens an existing file for reading without following a symbolic link in its last component.
// Returns a file descriptor or -1 with errno set.
int OpenForReadingNoFollow(const QString& AName);

// The block size of the file system that holds ADirectory; 0 when it cannot be found.
std::uint32_t BlockSize(const QString& ADirectory);

// Flushes Qt's buffer and the system's cache of an open file to the disk.
bool SyncToDisk(QFileDevice& AFile);

} // namespace FileSystem
