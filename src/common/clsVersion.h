#pragma once

#include <QString>
#include <cstdint>

// The version probe. This platform has no file version resources, so writing FileName reads the
// version of the running Qt library (the toolkit that supplies the status bar and the regular
// expression engine here). Tests construct probes with chosen numbers.
class clsVersion {
public:
    clsVersion() = default;
    clsVersion(std::int16_t major, std::int16_t minor, std::int16_t build, std::int16_t platform);

    void setFileName(const QString& fileName);

    std::int16_t Major() const { return m_major; }
    std::int16_t Minor() const { return m_minor; }
    std::int16_t Build() const { return m_build; }
    std::int16_t Platform() const { return m_platform; }

private:
    QString m_fileName;
    std::int16_t m_major = 0;
    std::int16_t m_minor = 0;
    std::int16_t m_build = 0;
    std::int16_t m_platform = 0;
};
