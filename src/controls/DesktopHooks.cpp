#include "DesktopHooks.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>
#include <utility>

namespace DesktopHooks {

namespace {
QMessageBox::Icon iconOf(std::int16_t style) {
    // The mask keeps three bits of the style, so other bits do not disturb the choice: 49 & 0x70
    // is 48, a warning.
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

void realMessageBox(QWidget* parent, const QString& text, const QString& caption, std::int16_t style) {
    QMessageBox box(iconOf(style), caption, text, QMessageBox::Ok, parent);
    // Runs its own event loop and returns only once the box is closed.
    box.exec();
}

void realClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void realOpenAddress(const QString& address) {
    QDesktopServices::openUrl(QUrl(address));
}

QString realOpenFile(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString realSaveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& suggested,
                     const QString& defaultSuffix) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

MessageBoxHook& messageBoxHook() {
    static MessageBoxHook hook = realMessageBox;
    return hook;
}
ClipboardHook& clipboardHook() {
    static ClipboardHook hook = realClipboard;
    return hook;
}
OpenAddressHook& openAddressHook() {
    static OpenAddressHook hook = realOpenAddress;
    return hook;
}
OpenFileHook& openFileHook() {
    static OpenFileHook hook = realOpenFile;
    return hook;
}
SaveFileHook& saveFileHook() {
    static SaveFileHook hook = realSaveFile;
    return hook;
}
} // namespace

MessageBoxHook installMessageBox(MessageBoxHook hook) {
    // Both branches must have the hook's type, hence the explicit wrap around the plain function.
    return std::exchange(messageBoxHook(), hook ? std::move(hook) : MessageBoxHook(realMessageBox));
}
void showMessageBox(QWidget* parent, const QString& text, const QString& caption, std::int16_t style) {
    messageBoxHook()(parent, text, caption, style);
}

ClipboardHook installClipboard(ClipboardHook hook) {
    return std::exchange(clipboardHook(), hook ? std::move(hook) : ClipboardHook(realClipboard));
}
void setClipboardText(const QString& text) {
    clipboardHook()(text);
}

OpenAddressHook installOpenAddress(OpenAddressHook hook) {
    return std::exchange(openAddressHook(), hook ? std::move(hook) : OpenAddressHook(realOpenAddress));
}
void openAddress(const QString& address) {
    openAddressHook()(address);
}

OpenFileHook installOpenFile(OpenFileHook hook) {
    return std::exchange(openFileHook(), hook ? std::move(hook) : OpenFileHook(realOpenFile));
}
QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter) {
    return openFileHook()(parent, caption, filter);
}

SaveFileHook installSaveFile(SaveFileHook hook) {
    return std::exchange(saveFileHook(), hook ? std::move(hook) : SaveFileHook(realSaveFile));
}
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggested, const QString& defaultSuffix) {
    return saveFileHook()(parent, caption, filter, suggested, defaultSuffix);
}

} // namespace DesktopHooks
