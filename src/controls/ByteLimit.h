#pragma once

#include <QValidator>
#include <cstdint>

class QLineEdit;

// Limits what the user types or pastes into one line edit to a number of code page 932 bytes: a
// half-width character counts 1, a double-byte one 2.
// A typed character that does not fit, or has no code page 932 form, is refused; a longer insertion
// (a paste, an input method's commit) keeps what fits, cut at a character boundary. Text that the
// program sets is never cut; a text that is already too long may be shortened but not added to.
class ByteLimit : public QValidator {
    Q_OBJECT

public:
    // Installs the limit on the line edit, or changes the one it already has. A limit of 0 or less
    // leaves the length free but still refuses characters without a code page 932 form.
    static ByteLimit* install(QLineEdit* edit, std::int32_t limit);

    std::int32_t limit() const { return m_limit; }

    State validate(QString& input, int& position) const override;

private:
    ByteLimit(QLineEdit* edit, std::int32_t limit);

    QLineEdit* m_edit;
    std::int32_t m_limit;
    // The text before the edit being validated: the line edit no longer holds it then.
    QString m_previous;
};
