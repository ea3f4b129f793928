#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <cstdint>
#include <optional>

// A 16-bit number read from text as Visual Basic reads it: an optional sign, digits with an optional
// fraction, an optional exponent, blanks (space, tab, vertical tab) around; rounded half to even.
// Text that is not such a number is 0; a number outside -32768 to 32767 is an overflow, given as
// nothing.
namespace VbNumber {

std::optional<std::int16_t> toInt16(QLatin1StringView text);
std::optional<std::int16_t> toInt16(QStringView text);

} // namespace VbNumber
