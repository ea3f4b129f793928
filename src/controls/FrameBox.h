#pragma once

#include <QGroupBox>

// A frame around a few controls, drawn as the original form's frame: an etched rectangle whose top
// edge runs through the middle of the caption. Fusion's group box puts its whole caption above the
// frame, so controls placed near the top, as the twip tables place them, would cover the frame.
class FrameBox : public QGroupBox {
    Q_OBJECT

public:
    explicit FrameBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
