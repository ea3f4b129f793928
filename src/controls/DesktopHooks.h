#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

// The desktop services the program uses, each behind a hook that start-up leaves at its real
// behaviour and tests replace with recorders, so that no test blocks on a modal box, touches a
// person's clipboard or opens a browser.
namespace DesktopHooks {

// A modal message box with one OK button; the style code picks the icon (16, 48, 64).
using MessageBoxHook =
    std::function<void(QWidget* parent, const QString& text, const QString& caption, std::int16_t style)>;
MessageBoxHook installMessageBox(MessageBoxHook hook);
void showMessageBox(QWidget* parent, const QString& text, const QString& caption, std::int16_t style);

// Plain text onto the clipboard, replacing what was there.
using ClipboardHook = std::function<void(const QString& text)>;
ClipboardHook installClipboard(ClipboardHook hook);
void setClipboardText(const QString& text);

// Hands an address ("https://…" or "mailto:…") to the desktop to open.
using OpenAddressHook = std::function<void(const QString& address)>;
OpenAddressHook installOpenAddress(OpenAddressHook hook);
void openAddress(const QString& address);

// The file the user chooses to open in the desktop's file dialog; empty when they cancel.
using OpenFileHook = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
OpenFileHook installOpenFile(OpenFileHook hook);
QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter);

// The file the user chooses to save to in the desktop's file dialog, which asks before replacing a
// file; empty when they cancel. The dialog starts at suggested (a folder and a file name) and adds
// defaultSuffix to a name typed without one.
using SaveFileHook = std::function<QString(QWidget* parent, const QString& caption, const QString& filter,
                                           const QString& suggested, const QString& defaultSuffix)>;
SaveFileHook installSaveFile(SaveFileHook hook);
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggested, const QString& defaultSuffix);

} // namespace DesktopHooks
