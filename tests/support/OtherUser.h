#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdint>

constexpr std::uint32_t Nobody = 65534;

// Whether this test may start programs as another user: root, setpriv, and mount namespaces in
// which that user is given a home of their own.
bool canStartAsOtherUser();
inline constexpr const char* OtherUserSkip =
    "starting a program as another user needs root, setpriv and unshare";

// Another user of this machine with a home directory of their own, as the program learns it from
// the password database: each start binds a copy of /etc/passwd that gives the user a fresh home
// over /etc/passwd, in a mount namespace of that start alone, so nothing of the machine changes.
// Nobody's home does not exist; a user id of the test's own is a user the machine has never had.
class OtherUser {
public:
    explicit OtherUser(std::uint32_t user);

    // The command line, for launcher(), that runs program with arguments as this user.
    QStringList command(const QString& program, const QStringList& arguments = {}) const;
    static QString launcher() { return QStringLiteral("/usr/bin/unshare"); }

    // The lock of an installation in this user's lock directory, and the process id it names.
    QString lockPath(const QString& programDirectory) const;
    qint64 lockHolder(const QString& programDirectory) const;

    std::uint32_t uid;
    QTemporaryDir homeParent;
    QString home;
    QString passwd;
    bool ready = false;
};

// A user id for a test of its own, never one of the machine's, so that names it puts in the shared
// temporary directory meet no other test.
std::uint32_t unusedUserId();
