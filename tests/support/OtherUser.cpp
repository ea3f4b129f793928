#include "OtherUser.h"

#include "app/basMain.h"
#include "common/PlatformFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

bool canStartAsOtherUser() {
    // Worked out once per process and kept, as the last test starts a program; that start happens
    // only when the first two tests pass.
    static const bool can =
        PlatformFiles::currentUserId() == 0 && QFileInfo::exists(u"/usr/bin/setpriv"_s) &&
        QProcess::execute(u"/usr/bin/unshare"_s, {u"--mount"_s, u"--"_s, u"/bin/true"_s}) == 0;
    return can;
}

OtherUser::OtherUser(std::uint32_t user) : uid(user) {
    home = homeParent.filePath(u"home"_s);
    passwd = homeParent.filePath(u"passwd"_s);
    QFile system(u"/etc/passwd"_s);
    if (!homeParent.isValid() || !system.open(QIODevice::ReadOnly))
        return;
    QByteArray entries;
    const QByteArray number = QByteArray::number(user);
    for (const QByteArray& line : system.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        // Drops existing entries with this user id, so a lookup by number finds the one appended
        // below: for 65534, a line whose third field is "65534" is left out.
        if (line.isEmpty() || (fields.size() >= 3 && fields[2] == number))
            continue;
        entries += line + '\n';
    }
    entries += "tolvane-test:x:" + number + ':' + number + "::" + QFile::encodeName(home) + ":/bin/sh\n";
    QFile copy(passwd);
    // The home belongs to the user alone, but its parent, which QTemporaryDir creates for the
    // owner only, must be opened to 0755 or the user could not pass through it.
    ready = QDir().mkdir(home) && ::chown(QFile::encodeName(home).constData(), user, user) == 0 &&
            ::chmod(QFile::encodeName(home).constData(), 0700) == 0 &&
            ::chmod(QFile::encodeName(homeParent.path()).constData(), 0755) == 0 &&
            copy.open(QIODevice::WriteOnly) && copy.write(entries) == entries.size();
}

QStringList OtherUser::command(const QString& program, const QStringList& arguments) const {
    // The shell takes "sh" as $0, passwd as $1 and the user id as $2; shift 2 then leaves the
    // program and its arguments in "$@". The mount precedes setpriv because it needs root.
    return QStringList{u"--mount"_s,
                       u"--"_s,
                       u"/bin/sh"_s,
                       u"-c"_s,
                       u"mount --bind \"$1\" /etc/passwd && user=$2 && shift 2 && "
                       "exec setpriv --reuid=$user --regid=$user --clear-groups -- \"$@\""_s,
                       u"sh"_s,
                       passwd,
                       QString::number(uid),
                       program} +
           arguments;
}

QString OtherUser::lockPath(const QString& programDirectory) const {
    // A folder of someone else's is a shared installation: the lock is then that of the user's own
    // catalog, in ~/.config (the tests start other users without $XDG_CONFIG_HOME).
    const bool shared = PlatformFiles::statusOf(programDirectory, true).owner != uid;
    const QString own = home + u"/.config/tolvane"_s;
    if (shared && !QFileInfo::exists(own))
        return QString();
    return basMain::lockFilePath(home + u"/.local/state/tolvane"_s, programDirectory,
                                 shared ? own : QString());
}

qint64 OtherUser::lockHolder(const QString& programDirectory) const {
    // getLockInfo only reads the lock file and does not take the lock; 0 means there was nothing
    // readable.
    QLockFile lock(lockPath(programDirectory));
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

std::uint32_t unusedUserId() {
    // Gives 200000 to 299999: process 123456 gets 223456.
    return 200000 + static_cast<std::uint32_t>(QCoreApplication::applicationPid() % 100000);
}
