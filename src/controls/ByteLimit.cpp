#include "ByteLimit.h"

#include "common/CodePage.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

ByteLimit::ByteLimit(QLineEdit* edit, std::int32_t limit)
    : QValidator(edit), m_edit(edit), m_limit(limit), m_previous(edit->text()) {
    setObjectName(QStringLiteral("ByteLimit"));
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_previous = text; });
}

ByteLimit* ByteLimit::install(QLineEdit* edit, std::int32_t limit) {
    auto* existing = qobject_cast<ByteLimit*>(const_cast<QValidator*>(edit->validator()));
    if (existing && existing->m_edit == edit) {
        existing->m_limit = limit;
        return existing;
    }
    auto* created = new ByteLimit(edit, limit);
    edit->setValidator(created);
    return created;
}

QValidator::State ByteLimit::validate(QString& input, int& position) const {
    // Setting the text clears the edit's undo history; only the user's edits leave a step to undo.
    if (!m_edit->isUndoAvailable())
        return Acceptable;

    // What the edit inserted: the text after the caret is the unchanged tail, and the unchanged
    // head is what the old and new texts share before the inserted part.
    const qsizetype caret = std::clamp<qsizetype>(position, 0, input.size());
    qsizetype tail = input.size() - caret;
    if (tail > m_previous.size() || QStringView(input).right(tail) != QStringView(m_previous).right(tail))
        tail = 0;
    const qsizetype headLimit = std::min(input.size(), m_previous.size()) - tail;
    qsizetype head = 0;
    while (head < headLimit && input.at(head) == m_previous.at(head))
        ++head;
    const QStringView inserted = QStringView(input).mid(head, input.size() - tail - head);

    // The characters of the insertion that fit, front first, at character boundaries.
    qsizetype room = std::numeric_limits<qsizetype>::max();
    if (m_limit > 0)
        room = m_limit - CodePage::byteLength(input.left(head)) - CodePage::byteLength(input.right(tail));
    qsizetype fitting = 0;
    while (fitting < inserted.size()) {
        const qsizetype width =
            inserted.at(fitting).isHighSurrogate() && fitting + 1 < inserted.size() ? 2 : 1;
        const QString character = inserted.mid(fitting, width).toString();
        const qsizetype bytes = CodePage::charByteLength(character);
        if (bytes > room || !CodePage::canEncode(character))
            break;
        room -= bytes;
        fitting += width;
    }
    if (fitting == inserted.size())
        return Acceptable;

    // A typed character that does not fit is refused and the edit undone; so is an insertion of
    // which nothing fits and that replaced nothing.
    const bool oneCharacter =
        inserted.size() == 1 || (inserted.size() == 2 && inserted.at(0).isHighSurrogate());
    if (oneCharacter || (fitting == 0 && head + tail == m_previous.size()))
        return Invalid;
    input = input.left(head) + inserted.left(fitting).toString() + input.right(tail);
    position = static_cast<int>(head + fitting);
    return Acceptable;
}
