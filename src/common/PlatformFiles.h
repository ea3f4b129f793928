#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The few file-system facts Qt does not give: file kinds and owners, opening without blocking,
// private directories, the running executable. Everything POSIX-specific lives behind this, so that
// another desktop system needs only another PlatformFiles.cpp.
class VbError;

namespace PlatformFiles {

enum class Kind { Missing, Regular, Directory, Other };

struct Status {
    Kind kind = Kind::Missing;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0; // permission bits only
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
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
// The same for exactly that name: a link there is refused (ELOOP), never followed.
OpenedFile openEntryForReading(const QString& fileName);
void closeDescriptor(int descriptor);

// The name a chain of links ends in: the name itself when it is no link, else each link's target
// taken against the link's own directory. A link that cannot be read ends the chain there.
QString linkTarget(const QString& fileName);

// A new file made in the directory with the name prefix + twelve random letters and digits, opened
// for writing and seen by nobody else yet (mode 0600 until its identity is given). descriptor is -1
// and error the errno when none could be made.
struct CreatedFile {
    int descriptor = -1;
    int error = 0;
    QString fileName;
};
CreatedFile createUnique(const QString& directory, const QString& prefix);
// Gives a file made by createUnique the mode a new file of this process gets (0666 less the umask).
void giveDefaultMode(int descriptor);
// Each gives 0 or the errno of the failing call.
int writeAll(int descriptor, const QByteArray& bytes);
int syncToDisk(int descriptor);
int closeChecked(int descriptor);
int renameEntry(const QString& from, const QString& to);
int syncDirectory(const QString& directory);
int removeEntry(const QString& fileName);

// Gives the open file the owner, group and mode of the file it replaces, as far as the system
// allows (only root may give a file away); a refusal is not an error.
void takeIdentity(int descriptor, const Status& original);

std::uint32_t currentUserId();

// The user's home directory as the password database gives it (not $HOME, which any caller can
// set). Empty when the user has no entry.
QString homeDirectoryOf(std::uint32_t user);

// What a file or folder is, whatever path reaches it: one folder reached through a link, a bind
// mount or another spelling has one identity. error is errno when the status could not be taken.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    int error = 0;
};
Identity identityOf(const QString& path);

// Why a folder of the user's was not taken.
enum class Refusal { None, NoHome, CannotCreate, NotADirectory, OtherOwner, OpenToOthers };
struct OwnDirectory {
    QString path;
    Refusal refusal = Refusal::None;
    int error = 0;           // errno for CannotCreate
    std::uint32_t owner = 0; // for OtherOwner
    std::uint32_t mode = 0;  // for OpenToOthers
    bool taken() const { return refusal == Refusal::None; }
};
// How much others may do in such a folder: nothing at all, or read but not create anything.
enum class Openness { Private, ReadableByOthers };
// A folder of the current user's: made with mode 0700 when missing (its missing parents too), then
// checked: a real directory, not a link, owned by the user, and no access for group or others
// beyond what openness allows.
OwnDirectory ownDirectory(const QString& path, Openness openness);

// The refusal in words, for a message: what (the folder's role, "ロック用のフォルダ") and path, then why.
QString refusalText(const QString& what, const OwnDirectory& refused);
// The path/file access error (75) that says so.
VbError refusedFolder(const QString& what, const OwnDirectory& refused);

// A directory only the current user can create or remove: ownDirectory with no access for others.
// Empty when it is not such a directory.
QString privateDirectory(const QString& path);
// The same check without creating anything.
bool isPrivateDirectory(const QString& path);

// Where the instance locks of that user live: a private folder under the home directory from the
// password database. One place whatever the session, the environment or the runtime directory
// that a login manager may make or remove while an instance runs; empty when the user has no
// home directory in the database. To be checked with ownDirectory.
QString lockDirectoryFor(std::uint32_t user);
// The current user's lock directory, made and checked; refused as NoHome (path: the home, possibly
// empty) when the password database names no home directory that exists. A folder of the user's
// that others can read but not write is closed (mode 0700) and taken.
OwnDirectory makeLockDirectory();

// True when the program folder belongs to another user than the current one: a shared installation
// (the package, an install by the administrator), where each user keeps a catalog of their own.
bool isSharedInstallation(const QString& programDirectory);
// Before the user's own copy at fileName is read: when the copy is there, its folder is checked as a
// save checks it (the user's, and no one else may put a file into it). Throws VbError (75) naming
// the folder and why otherwise, so that a catalog planted there is never loaded.
void checkOwnCopyFolder(const QString& fileName);

// The folder of the current user's own catalog for a shared installation: "tolvane" in
// $XDG_CONFIG_HOME when that is an absolute path, else in ~/.config of the home directory from the
// password database. Empty when there is neither.
QString userCatalogDirectory();

// The running executable's path as the system stores it, any bytes; empty when unknown.
QByteArray executablePath();

// A name for a directory given by its bytes that Qt can use even where the bytes are no valid text
// in the file-name encoding: a handle to the directory, held open for the run. Empty on failure.
QString directoryByHandle(const QByteArray& directory);

} // namespace PlatformFiles
