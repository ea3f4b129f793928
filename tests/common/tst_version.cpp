/*
 * Checks that clsVersion gives the version of the loaded Qt library once a file name is set, and
 * zeros before that or for an empty name.
 */
#include "common/clsVersion.h"
#include "support/Recorders.h"

#include <QLibraryInfo>
#include <QTest>
#include <QVersionNumber>

using namespace Qt::StringLiterals;

class tst_version : public QObject {
    Q_OBJECT

private slots:
    void probeReadsTheRunningToolkit();
    void numbersStayZeroUntilRead();
};

// With no file version resources here, the probed library is the toolkit actually loaded.
void tst_version::probeReadsTheRunningToolkit() {
    ErrorRecorder errors;
    clsVersion probe;
    probe.setFileName(u"SHDocVw.dll"_s);
    // This is the version at run time. QT_VERSION is fixed by the headers at build time and would
    // differ after Qt is updated without a rebuild.
    const QVersionNumber running = QLibraryInfo::version();
    QCOMPARE(int(probe.Major()), running.majorVersion());
    QCOMPARE(int(probe.Minor()), running.minorVersion());
    QCOMPARE(int(probe.Build()), running.microVersion());
    QCOMPARE(int(probe.Platform()), 0);
    QVERIFY(probe.Major() > 4);
    QVERIFY(errors.errors.isEmpty());
}

void tst_version::numbersStayZeroUntilRead() {
    clsVersion probe;
    QCOMPARE(int(probe.Major()), 0);
    QCOMPARE(int(probe.Minor()), 0);
    QCOMPARE(int(probe.Build()), 0);
    QCOMPARE(int(probe.Platform()), 0);
    // Setting an empty name must leave the numbers at zero too.
    probe.setFileName(QString());
    QCOMPARE(int(probe.Major()), 0);
}

QTEST_GUILESS_MAIN(tst_version)
#include "tst_version.moc"
