#pragma once

#include <QString>
#include <functional>

// The file faults a save is tested against, as the fault tables name them.
namespace FileFaults {

// fault is "hook <step> <kind>": step open, write, flush or commit, kind denied, full or other.
// Installs a file hook that refuses that step of every save as the system would, and gives what
// puts the previous hook back.
std::function<void()> refuseStep(const QString& fault);

// Fills the file system of the directory with one file until a write is refused.
bool fillUp(const QString& directory);

// Makes the mounts of this process its own (root only); call first in main, before any thread.
bool privateMounts();

} // namespace FileFaults
