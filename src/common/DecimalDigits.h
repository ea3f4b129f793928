#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>
#include <array>
#include <charconv>
#include <cstdint>

// A number's decimal digits ("-" before a negative one, no blanks) in a room of its own: the save
// writes a flag and a section number per record, and a text made for each would cost an allocation.
class DecimalDigits {
public:
    explicit DecimalDigits(std::int32_t value) {
        m_size = static_cast<qsizetype>(
            std::to_chars(m_digits.data(), m_digits.data() + m_digits.size(), value).ptr - m_digits.data());
        for (qsizetype i = 0; i < m_size; ++i)
            m_units[static_cast<std::size_t>(i)] =
                static_cast<char16_t>(m_digits[static_cast<std::size_t>(i)]);
    }

    qsizetype size() const { return m_size; }
    QByteArrayView bytes() const { return QByteArrayView(m_digits.data(), m_size); }
    QLatin1StringView text() const { return QLatin1StringView(m_digits.data(), m_size); }
    QStringView units() const { return QStringView(m_units.data(), m_size); }
    // Whether the text is exactly these digits, as a save spells a record's section.
    bool spells(QStringView text) const {
        if (text.size() != m_size)
            return false;
        for (qsizetype i = 0; i < m_size; ++i) {
            if (text.utf16()[i] != m_units[static_cast<std::size_t>(i)])
                return false;
        }
        return true;
    }

private:
    // Only the first m_size places are ever read.
    std::array<char, 12> m_digits;
    std::array<char16_t, 12> m_units;
    qsizetype m_size = 0;
};
