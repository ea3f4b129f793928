#include "PlatformSockets.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace PlatformSockets {

namespace {

// The address of path, or of its folder's handle followed by the name when the whole path does
// not fit (a long home folder). folderHandle is the descriptor to close once the call is made.
bool addressOf(const QString& path, sockaddr_un* address, int* folderHandle) {
    *folderHandle = -1;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address->sun_path)) {
        const QFileInfo info(path);
        const int folder =
            ::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        *folderHandle = folder;
        name = "/proc/self/fd/" + QByteArray::number(folder) + '/' + QFile::encodeName(info.fileName());
        if (name.size() >= qsizetype(sizeof address->sun_path)) {
            ::close(folder);
            *folderHandle = -1;
            return false;
        }
    }
    std::memcpy(address->sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return true;
}

int newSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

} // namespace

int listenAt(const QString& path, int backlog) {
    removeSocket(path);
    sockaddr_un address{};
    int folder = -1;
    if (!addressOf(path, &address, &folder))
        return -1;
    int descriptor = newSocket();
    // Only the user may connect; the folder already lets no one else in.
    const mode_t mask = ::umask(077);
    if (descriptor >= 0 &&
        (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
         ::listen(descriptor, backlog) != 0)) {
        ::close(descriptor);
        descriptor = -1;
    }
    ::umask(mask);
    if (folder >= 0)
        ::close(folder);
    return descriptor;
}

int acceptOwn(int listening) {
    for (;;) {
        const int connection = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return -1;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid())
            return connection;
        ::close(connection);
    }
}

int connectTo(const QString& path, int waitMilliseconds) {
    sockaddr_un address{};
    int folder = -1;
    if (!addressOf(path, &address, &folder))
        return -1;
    // Not blocking: a listener whose queue is full makes a blocking connect wait for ever.
    int descriptor = newSocket();
    for (int waited = 0; descriptor >= 0;) {
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        if (errno != EAGAIN && errno != EINTR) {
            ::close(descriptor);
            descriptor = -1;
            break;
        }
        if (waited >= waitMilliseconds) {
            ::close(descriptor);
            descriptor = -1;
            break;
        }
        ::usleep(20000);
        waited += 20;
    }
    if (folder >= 0)
        ::close(folder);
    return descriptor;
}

std::int64_t readSome(int descriptor, char* buffer, std::int64_t size) {
    for (;;) {
        const ssize_t got = ::recv(descriptor, buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : -2;
    }
}

bool sendAll(int descriptor, const char* bytes, std::int64_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(descriptor, bytes, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            pollfd writable{descriptor, POLLOUT, 0};
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && ::poll(&writable, 1, 1000) > 0)
                continue;
            return false;
        }
        bytes += sent;
        size -= sent;
    }
    return true;
}

bool waitReadable(int descriptor, int milliseconds) {
    pollfd wanted{descriptor, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&wanted, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

void closeSocket(int descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
}

void removeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(name.constData());
}

} // namespace PlatformSockets
