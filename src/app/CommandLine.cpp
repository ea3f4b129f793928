#include "CommandLine.h"

#include "Version.h"
#include "app/basMain.h"
#include "common/PlatformFiles.h"
#include "common/VbError.h"

#include <QString>
#include <cstdio>
#include <cstring>

namespace CommandLine {

namespace {

// Where the catalog of this installation lives for the user who asks.
QString catalogLines() {
    QString directory;
    try {
        directory = basMain::programDirectory(PlatformFiles::executablePath());
    } catch (const VbError&) {
        return QStringLiteral("Catalog of data types: datatype.dat beside the program.\n");
    }
    const QString shared = directory + QStringLiteral("datatype.dat");
    // The package's catalog beside the program is a link to the one the administrator edits.
    const QString target = PlatformFiles::linkTarget(shared);
    const QString link =
        target == shared
            ? QString()
            : QStringLiteral("%1 is a link to %2, the shared catalog\nthe administrator edits.\n")
                  .arg(shared, target);
    const QString own = basMain::userCatalogDirectory(directory);
    if (own.isEmpty())
        return QStringLiteral("Catalog of data types: %1 (beside the program).\n").arg(shared) + link;
    return QStringLiteral("Catalog of data types: %1/datatype.dat, your own copy;\n"
                          "until your first save makes it, the shared %2 is read.\n")
               .arg(own, shared) +
           link;
}

void print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

std::optional<int> answer(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            print(QStringLiteral("tolvane %1\n").arg(QString::fromLatin1(Tolvane::VersionText)));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            print(
                QStringLiteral("Usage: tolvane [--help | --version]\n"
                               "\n"
                               "Tolvane writes the member declarations and property procedures of Visual\n"
                               "Basic class modules, in a window with Japanese texts. It takes no other\n"
                               "arguments; anything else on the command line is ignored.\n"
                               "\n") +
                catalogLines() +
                QStringLiteral("A save that finds other content in the catalog keeps it as datatype.dat.bak\n"
                               "beside it; the status bar's tool tip then gives its whole path.\n") +
                QStringLiteral("\n"
                               "  --help     show this help and exit\n"
                               "  --version  show the version and exit\n"
                               "\n"
                               "More in the manual page: man tolvane\n"));
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace CommandLine
