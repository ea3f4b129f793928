#include "FileFaults.h"

#include "common/FileIo.h"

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
    const FileIo::Step step = stepName == u"open"    ? FileIo::Step::Open
                              : stepName == u"write" ? FileIo::Step::Write
                              : stepName == u"flush" ? FileIo::Step::Flush
                                                     : FileIo::Step::Commit;
    const FileIo::Fault kind = kindName == u"denied" ? FileIo::Fault::PermissionDenied
                               : kindName == u"full" ? FileIo::Fault::DiskFull
                                                     : FileIo::Fault::Other;
    FileIo::FaultHook previous = FileIo::installFaultHook(
        [step, kind](FileIo::Step at, const QString&) { return at == step ? kind : FileIo::Fault::None; });
    return [previous] { FileIo::installFaultHook(previous); };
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
