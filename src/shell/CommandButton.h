#pragma once

#include <QPushButton>

// A command button whose access key (Alt + the letter after "&") first takes the focus and then
// clicks at once, so that the field being left runs its validate step before the command, as on
// the original platform. A plain QPushButton neither takes the focus nor clicks synchronously.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
