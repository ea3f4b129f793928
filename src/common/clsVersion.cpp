/*
 * Holds four version numbers, either given at construction or replaced when a file name is set.
 * The name is stored and tested only for being empty; the numbers come from the running Qt
 * library.
 */
#include "clsVersion.h"

#include "common/Guard.h"

#include <QStringList>
#include <QtGlobal>

clsVersion::clsVersion(std::int16_t major, std::int16_t minor, std::int16_t build, std::int16_t platform)
    : m_major(major), m_minor(minor), m_build(build), m_platform(platform) {}

void clsVersion::setFileName(const QString& fileName) {
    guarded(QStringLiteral("clsVersion Let FileName"), [&] {
        m_fileName = fileName;
        if (fileName.isEmpty())
            return;
        // qVersion() is the library actually loaded, not the one compiled against.
        const QStringList parts = QString::fromLatin1(qVersion()).split(u'.');
        if (parts.size() < 3)
            return;
        bool ok[3] = {};
        const int numbers[3] = {parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
        // All three parts must parse before any is stored: "6.8.0-beta1" fails on "0-beta1" and
        // leaves the earlier numbers whole.
        if (!ok[0] || !ok[1] || !ok[2])
            return;
        m_major = static_cast<std::int16_t>(numbers[0]);
        m_minor = static_cast<std::int16_t>(numbers[1]);
        m_build = static_cast<std::int16_t>(numbers[2]);
        m_platform = 0;
    });
}
