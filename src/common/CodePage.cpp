#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace CodePage {

namespace {
constexpr const char* EncodingName = "windows-31j";
}

bool canEncode(const QString& text) {
    bool ok = true;
    encode(text, &ok);
    return ok;
}

QByteArray encode(const QString& text, bool* ok) {
    QStringEncoder encoder(EncodingName, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (ok) {
        // A few private-use characters encode without an error to bytes that read back as another
        // character; such a text would not survive a save, so it counts as having no form.
        *ok = encoder.isValid() && !encoder.hasError() && decode(bytes) == text;
    }
    return bytes;
}

QString decode(const QByteArray& bytes) {
    QStringDecoder decoder(EncodingName, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

qsizetype charByteLength(QStringView character) {
    if (character.isEmpty())
        return 0;
    const char16_t first = character.at(0).unicode();
    if (first < 0x80)
        return 1;
    // Half-width katakana are single bytes in code page 932.
    if (first >= 0xFF61 && first <= 0xFF9F)
        return 1;
    const qsizetype width = QChar::isHighSurrogate(first) && character.size() > 1 ? 2 : 1;
    bool ok = true;
    const QByteArray bytes = encode(character.left(width).toString(), &ok);
    return ok ? bytes.size() : 2;
}

qsizetype byteLength(const QString& text) {
    qsizetype total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            ++total;
            continue;
        }
        const qsizetype width = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        total += charByteLength(QStringView(text).mid(i, width));
        i += width - 1;
    }
    return total;
}

} // namespace CodePage
