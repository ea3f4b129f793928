#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The few file-system facts Qt does not give: file kinds and owners, opening without blocking,
// private directories, the running executable. Everything POSIX-specific lives behind this, so that
// another desktop system needs only another PlatformFiles.cpp.
namespace PlatformFiles {

enum class Kind { Missing, Regular, Directory, Other };

struct Status {
    Kind kind = Kind::Missing;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0; // permission bits only
    std::int64_t size = 0;
    int error = 0; // errno when the status could not be taken
};

// The status of what the name reaches (through links when followLinks is set).
Status statusOf(const QString& fileName, bool followLinks);

// A file opened for reading, never blocking on what the name turns out to be (a FIFO, a device).
// descriptor is -1 unless the name reaches a regular file; status is taken from the open file
// itself, so it describes what is read.
struct OpenedFile {
    int descriptor = -1;
    int error = 0; // errno of a failed open
    Status status;
};
OpenedFile openForReading(const QString& fileName);
void closeDescriptor(int descriptor);

// Gives the open file the owner, group and mode of the file it replaces, as far as the system
// allows (only root may give a file away); a refusal is not an error.
void takeIdentity(int descriptor, const Status& original);

std::uint32_t currentUserId();

// A directory only the current user can create or remove: made with mode 0700 when missing, then
// checked (a real directory, not a link, owned by the user, no access for group or others). Empty
// when it is not such a directory.
QString privateDirectory(const QString& path);
// The same check without creating anything.
bool isPrivateDirectory(const QString& path);

// Where the instance locks of that user live: the user's runtime directory as the system makes it
// (no one else can create it), else a directory named for the user in the shared temporary
// directory, to be checked with privateDirectory. No environment setting moves it.
QString lockDirectoryFor(std::uint32_t user);

// The running executable's path as the system stores it, any bytes; empty when unknown.
QByteArray executablePath();

// A name for a directory given by its bytes that Qt can use even where the bytes are no valid text
// in the file-name encoding: a handle to the directory, held open for the run. Empty on failure.
QString directoryByHandle(const QByteArray& directory);

} // namespace PlatformFiles
