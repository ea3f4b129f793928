#pragma once

#include <QPushButton>

// A command button whose access key (Alt + the letter after "&") first takes the focus and then
// clicks at once, so that the field being left runs its validate step before the command, as on
// the original platform. A plain QPushButton neither takes the focus nor clicks synchronously.
// Enter and keypad Enter press the focused button, as Space does.
// A screen reader names the button by its caption as read aloud, without the access key marker.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

    // Changes the caption and the accessible name with it; setText alone would leave the old name.
    void setCaption(const QString& caption);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
