#pragma once

#include <QStringView>

// The fixed tails of the entry checks' messages, which follow the caption of the field they name
// ("メンバ変数名" + "が重複しています。"): one spelling for every editor and for the import.
namespace MessageTails {

inline constexpr QStringView NotEntered = u"が入力されていません。";
inline constexpr QStringView NotValid = u"を正しく入力してください。";
inline constexpr QStringView Duplicated = u"が重複しています。";
inline constexpr QStringView NotSelected = u"が選択されていません。";

} // namespace MessageTails
