#include "DisplayCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    QByteArray function;
    int line;
    QString message;
};
// Only while the toolkit starts, on the one thread there is.
QList<Held>* held = nullptr;

} // namespace

DisplayCheck::DisplayCheck() {
    held = new QList<Held>();
    m_previous = qInstallMessageHandler(&DisplayCheck::capture);
}

DisplayCheck::~DisplayCheck() {
    qInstallMessageHandler(m_previous);
    const QList<Held> messages = std::move(*held);
    delete held;
    held = nullptr;
    for (const Held& message : messages) {
        const QMessageLogContext context(message.file.isNull() ? nullptr : message.file.constData(),
                                         message.line,
                                         message.function.isNull() ? nullptr : message.function.constData(),
                                         message.category.isNull() ? nullptr : message.category.constData());
        qt_message_output(message.type, context, message.message);
    }
}

void DisplayCheck::capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        held->append({type, QByteArray(context.category), QByteArray(context.file),
                      QByteArray(context.function), context.line, message});
        return;
    }
    // The platform plugin's own words say what was missing: first what it said of the display
    // ("could not connect to display :1", Wayland's "Failed to create wl_display …", which comes
    // before the loader's "Could not load the Qt platform plugin … even though it was found"), else
    // the loader's ("Could not find the Qt platform plugin …"); the toolkit's closing text says
    // only that it gives up.
    QString reason = message.section(u'\n', 0, 0);
    const Held* said = nullptr;
    for (const Held& earlier : std::as_const(*held)) {
        if (earlier.message.contains(QStringLiteral("display"), Qt::CaseInsensitive)) {
            said = &earlier;
            break;
        }
        if (!said && earlier.category.startsWith("qt.qpa"))
            said = &earlier;
    }
    if (said)
        reason = said->message.section(u'\n', 0, 0);
    const QByteArray line =
        "tolvane: cannot open the window, no display: " + reason.trimmed().toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}
