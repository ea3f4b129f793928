#pragma once

#include <QStringList>

class QComboBox;

// The list of a combo box filled in one call: the texts, line k carrying record k, go into a
// LineModel at once, with no item object made per line (a full catalog is 32767 of them). Raises no
// events; the combo is left with no current line and its edit text as it was.
namespace ComboList {

void fill(QComboBox* combo, const QStringList& texts);

} // namespace ComboList
