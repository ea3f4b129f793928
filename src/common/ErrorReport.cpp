/*
 * Hands a caught error to the one reporter held in a function-local static, or writes title and
 * text to standard error while that is empty.
 */
#include "ErrorReport.h"

#include <QTextStream>
#include <utility>

namespace ErrorReport {

Reporter& reporter() {
    // Made on first use, so install works even from another file's static initialiser.
    static Reporter installed;
    return installed;
}

Reporter install(Reporter replacement) {
    return std::exchange(reporter(), std::move(replacement));
}

QString title(const QString& place) {
    return QStringLiteral("警告 [") + place + u']';
}

QString text(const VbError& error) {
    return QString::number(error.number()) + QStringLiteral(" : \r\n") + error.description();
}

} // namespace ErrorReport

void gfn_ShowErrorMessage(const VbError& error, const QString& place) {
    if (const auto& reporter = ErrorReport::reporter(); reporter) {
        reporter(error, place);
        return;
    }
    QTextStream(stderr) << ErrorReport::title(place) << ' ' << ErrorReport::text(error) << Qt::endl;
}
