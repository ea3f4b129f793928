/*
 * Checks a name typed into a field: trims it in place, turns it down when nothing is left, then
 * tests it against the rule if there is one. A refusal reports the fault and moves the focus, and
 * the caller learns of it as an empty optional. The line edit and combo box versions share one
 * template, in which overloading picks the matching trimField.
 */
#include "EntryField.h"

#include "MessageLine.h"
#include "common/NamingRule.h"
#include "common/TextRules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cstdint>

namespace EntryField {

namespace {

constexpr QStringView CautionTitle = u"注意";
constexpr std::int16_t ExclamationStyle = 48;

template <typename Field>
std::optional<QString> checkNameIn(MessageLine& messages, const QLabel* caption, Field* field,
                                   const NamingRule* rule) {
    QString name = trimField(field);
    // Tested after the trim, so a field holding only blanks counts as not entered and the rule is
    // not asked about an empty name.
    if (name.isEmpty()) {
        rejectEntry(messages, caption, NotEntered, field);
        return std::nullopt;
    }
    if (rule && !rule->Test(name)) {
        rejectEntry(messages, caption, NotValid, field);
        return std::nullopt;
    }
    return name;
}

} // namespace

void labelFor(QLabel* caption, QWidget* field) {
    caption->setBuddy(field);
    // The name is a copy of the caption's present text; a caption changed later needs another
    // call.
    field->setAccessibleName(caption->text());
}

QString trimField(QLineEdit* field) {
    const QString trimmed = TextRules::trimBlanks(field->text());
    // Setting a line edit's text moves its cursor to the end and drops its undo history, even when
    // the text is equal.
    if (trimmed != field->text())
        field->setText(trimmed);
    return trimmed;
}

QString trimField(QComboBox* field) {
    const QString trimmed = TextRules::trimBlanks(field->currentText());
    if (trimmed != field->currentText())
        field->setEditText(trimmed);
    return trimmed;
}

void rejectEntry(MessageLine& messages, const QLabel* caption, QStringView fault, QWidget* field) {
    QString text = caption->text();
    text += fault;
    messages.msb_ShowMessage(text, CautionTitle.toString(), ExclamationStyle);
    field->setFocus();
}

std::optional<QString> checkName(MessageLine& messages, const QLabel* caption, QLineEdit* field,
                                 const NamingRule* rule) {
    return checkNameIn(messages, caption, field, rule);
}

std::optional<QString> checkName(MessageLine& messages, const QLabel* caption, QComboBox* field,
                                 const NamingRule* rule) {
    return checkNameIn(messages, caption, field, rule);
}

} // namespace EntryField
