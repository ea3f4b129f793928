#pragma once

#include <QString>
#include <cstdint>

// The message line of the main window, through which every notice of the pages goes: a status bar
// when the version probe allows one, else modal message boxes.
class MessageLine {
public:
    virtual ~MessageLine() = default;

    // Style codes of the message boxes: 16 critical, 48 exclamation, 64 information.
    virtual void msb_ShowMessage(const QString& text, const QString& title, std::int16_t style) = 0;
    virtual void gsb_MessageClear() = 0;
    // A message that ends in a detail longer than the line may hold (a whole path): the line keeps
    // the text whole and cuts the detail, and the whole stays where the user can read it.
    virtual void showMessageWithDetail(const QString& text, const QString& detail, const QString& title,
                                       std::int16_t style) {
        msb_ShowMessage(text + detail, title, style);
    }
    // Tells a screen reader what a command did, leaving what the line shows as it is.
    virtual void announce(const QString& text) = 0;
};
