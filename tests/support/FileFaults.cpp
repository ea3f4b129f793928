#include "FileFaults.h"

#include "catalog/ProfileFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace FileFaults {

std::function<void()> refuseStep(const QString& fault) {
    const QStringList parts = fault.split(u' ');
    const QString stepName = parts.value(1);
    const QString kindName = parts.value(2);
    const ProfileFile::Step step = stepName == u"open"    ? ProfileFile::Step::Open
                                   : stepName == u"write" ? ProfileFile::Step::Write
                                   : stepName == u"flush" ? ProfileFile::Step::Flush
                                                          : ProfileFile::Step::Commit;
    const ProfileFile::Fault kind = kindName == u"denied" ? ProfileFile::Fault::PermissionDenied
                                    : kindName == u"full" ? ProfileFile::Fault::DiskFull
                                                          : ProfileFile::Fault::Other;
    ProfileFile::FaultHook previous =
        ProfileFile::installFaultHook([step, kind](ProfileFile::Step at, const QString&) {
            return at == step ? kind : ProfileFile::Fault::None;
        });
    return [previous] { ProfileFile::installFaultHook(previous); };
}

bool fillUp(const QString& directory) {
    QFile filler(QDir(directory).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

bool privateMounts() {
    return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace FileFaults
