#include "VbError.h"

#include <utility>

// Must stay non-explicit, because the factories return braced lists that convert through it.
VbError::VbError(int number, QString description) : m_number(number), m_description(std::move(description)) {}

VbError VbError::invalidCall() {
    return {5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。")};
}
VbError VbError::overflow() {
    return {6, QStringLiteral("オーバーフローしました。")};
}
// RegularFile::readBytes also throws this for a file over its size limit, so it need not mean that
// an allocation failed.
VbError VbError::outOfMemory() {
    return {7, QStringLiteral("メモリが不足しています。")};
}
VbError VbError::indexOutOfRange() {
    return {9, QStringLiteral("インデックスが有効範囲にありません。")};
}
VbError VbError::typeMismatch() {
    return {13, QStringLiteral("型が一致しません。")};
}
VbError VbError::fileNotFound() {
    return {53, QStringLiteral("ファイルが見つかりません。")};
}
VbError VbError::deviceIoError() {
    return {57, QStringLiteral("デバイス I/O エラーです。")};
}
VbError VbError::diskFull() {
    return {61, QStringLiteral("ディスクの空き容量が不足しています。")};
}
VbError VbError::permissionDenied() {
    return {70, QStringLiteral("書き込みできません。")};
}
// readBytes uses this for read errors other than EIO, which becomes 57.
VbError VbError::pathFileAccess() {
    return {75, QStringLiteral("パス名が無効です。")};
}
VbError VbError::pathNotFound() {
    return {76, QStringLiteral("パスが見つかりません。")};
}

VbError VbError::explained(const QString& why) const {
    return VbError(m_number, m_description + QStringLiteral("\r\n") + why);
}
