#pragma once

#include <QString>
#include <cstdint>

// The local sockets a later start of the program reaches the running instance through: plain
// descriptors, never blocking, so that the running side needs nothing the window does not load
// anyway. Everything POSIX-specific about them lives behind this, beside PlatformFiles.
namespace PlatformSockets {

// A listening socket at path, which stands in a folder only the user can reach; an old socket
// left there by a killed instance is replaced (nothing else is). A path longer than a socket
// address holds is reached through a handle to its folder, so any home folder fits. Gives -1 when
// no socket could be made.
int listenAt(const QString& path, int backlog);

// The next waiting connection, not blocking; -1 when there is none. A connection from another
// user than the current one is closed at once and passed over.
int acceptOwn(int listening);

// A connection to path, never blocking: -1 when no one listens there, or when the listener's queue
// stays full for waitMilliseconds.
int connectTo(const QString& path, int waitMilliseconds = 0);

// Up to size bytes of what has arrived, not blocking: the count, 0 at the end of the stream, -1
// when nothing is there yet, -2 on an error.
std::int64_t readSome(int descriptor, char* buffer, std::int64_t size);
// Sends all the bytes, waiting a second at most for room; false when the other side is gone.
bool sendAll(int descriptor, const char* bytes, std::int64_t size);
// Waits up to milliseconds for something to read (or the end of the stream); false on timeout.
bool waitReadable(int descriptor, int milliseconds);

void closeSocket(int descriptor);
// Removes the entry at path when it is a socket; anything else there stays.
void removeSocket(const QString& path);

} // namespace PlatformSockets
