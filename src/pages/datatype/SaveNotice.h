#pragma once

#include <QString>

class clsDataTypes;

// The completion notice of a save: the Part's own text, and what the save did beyond it.
namespace SaveNotice {

struct Notice {
    QString text;
    // A whole path that ends the message; the status bar may cut it where the text stays whole.
    QString detail;
};

// After a save of the catalog that succeeded.
Notice afterSave(const clsDataTypes& catalog);

} // namespace SaveNotice
