#pragma once

#include <QObject>

// Alt with a letter or another typing key that no access key, menu or shortcut of the program
// takes types nothing, as on the original platform; Qt's text boxes would insert the character.
class AltLetterKeys : public QObject {
    Q_OBJECT

public:
    // Watches every window of the program from now on; once for the run.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
