#pragma once

#include <QWidget>

// One line of an etched rule: the shadow line above, or the highlight line below. On a light
// palette the shadow is grey (128, 128, 128) and the highlight white, as on the original form; on a
// dark one both come from the window's colour, so the rule stays a rule rather than a white bar.
class EtchedLine : public QWidget {
    Q_OBJECT

public:
    enum class Part { Shadow, Highlight };

    EtchedLine(Part part, QWidget* parent);

    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Part m_part;
};
