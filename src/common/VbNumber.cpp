#include "VbNumber.h"

#include <QChar>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<std::int16_t> fromAscii(const std::string& number) {
    std::size_t i = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        negative = number[i++] == '-';
    const std::size_t mantissaBegin = i;
    // Where the first significant digit stands, as a power of ten.
    long long leading = 0;
    bool significant = false;
    std::size_t digits = 0;
    long long integerDigits = 0;
    while (i < number.size() && isDigit(number[i])) {
        if (!significant && number[i] != '0') {
            significant = true;
            leading = -integerDigits; // corrected by the integer digits still to come
        }
        ++integerDigits;
        ++digits;
        ++i;
    }
    if (significant)
        leading += integerDigits - 1;
    if (i < number.size() && number[i] == '.') {
        ++i;
        long long place = 0;
        while (i < number.size() && isDigit(number[i])) {
            --place;
            if (!significant && number[i] != '0') {
                significant = true;
                leading = place;
            }
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return 0;
    const std::size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            negativeExponent = number[i++] == '-';
        const std::size_t exponentBegin = i;
        while (i < number.size() && isDigit(number[i])) {
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000LL);
            ++i;
        }
        if (i == exponentBegin)
            return 0;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != number.size())
        return 0;
    if (!significant)
        return 0;
    leading += exponent;
    if (leading >= 6)
        return std::nullopt;
    if (leading < -2) // below 0.01: rounds to 0
        return 0;

    // Within these bounds the double is finite and normal; from_chars is locale-free.
    std::string plain = number.substr(mantissaBegin, mantissaEnd - mantissaBegin);
    plain += 'e';
    plain += std::to_string(exponent);
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc())
        return 0;
    const double rounded = std::nearbyint(negative ? -value : value); // the default mode: half to even
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(rounded);
}

template <typename View> std::optional<std::int16_t> toInt16Of(View text) {
    // What a save writes: one digit.
    if (text.size() == 1 && QChar(text[0]) >= u'0' && QChar(text[0]) <= u'9')
        return static_cast<std::int16_t>(QChar(text[0]).unicode() - u'0');
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(QChar(text[begin]).unicode()))
        ++begin;
    while (end > begin && isBlank(QChar(text[end - 1]).unicode()))
        --end;
    std::string number;
    number.reserve(static_cast<std::size_t>(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        if (QChar(text[i]).unicode() >= 0x80)
            return 0;
        number.push_back(static_cast<char>(QChar(text[i]).unicode()));
    }
    return fromAscii(number);
}

} // namespace

namespace VbNumber {

std::optional<std::int16_t> toInt16(QLatin1StringView text) {
    return toInt16Of(text);
}

std::optional<std::int16_t> toInt16(QStringView text) {
    return toInt16Of(text);
}

} // namespace VbNumber
