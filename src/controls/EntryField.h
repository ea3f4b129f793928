#pragma once

#include "common/MessageTails.h"

#include <QString>
#include <QStringView>
#include <optional>

class MessageLine;
class NamingRule;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// What the editors' entry checks say and do: the entry command's two captions, the faults a
// turned-down entry names after its field's caption, and the steps that trim a field, check a name
// in it and turn the entry down.
namespace EntryField {

// The entry command adds what the editor shows, or updates the entry the list already holds.
inline constexpr QStringView AddCaption = u"追加(&E)";
inline constexpr QStringView UpdateCaption = u"更新(&E)";

// What a screen reader says the list's arrow and cross buttons do; their captions alone say little.
inline constexpr QStringView MoveUpDescription = u"上へ移動";
inline constexpr QStringView MoveDownDescription = u"下へ移動";
inline constexpr QStringView DeleteDescription = u"削除";

// The tails of every editor's messages.
inline constexpr QStringView NotEntered = MessageTails::NotEntered;
inline constexpr QStringView NotValid = MessageTails::NotValid;
inline constexpr QStringView Duplicated = MessageTails::Duplicated;
inline constexpr QStringView NotSelected = MessageTails::NotSelected;

// Ties a field to its caption: the caption's access key reaches the field, and a screen reader
// names the field by the caption.
void labelFor(QLabel* caption, QWidget* field);

// Trims U+0020 off the field in place and gives the trimmed text; the field is written only when
// the trim changes it.
QString trimField(QLineEdit* field);
QString trimField(QComboBox* field);

// Puts the field's caption and the fault on the message line and the focus on the field.
void rejectEntry(MessageLine& messages, const QLabel* caption, QStringView fault, QWidget* field);

// Trims the field and checks the name in it: entered, and fit for the rule unless rule is null.
// Gives the trimmed name, or nothing once the entry is turned down.
std::optional<QString> checkName(MessageLine& messages, const QLabel* caption, QLineEdit* field,
                                 const NamingRule* rule);
std::optional<QString> checkName(MessageLine& messages, const QLabel* caption, QComboBox* field,
                                 const NamingRule* rule);

} // namespace EntryField
