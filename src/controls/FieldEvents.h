#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs a field's handlers from its focus events, as the original form's events ran:
// GotFocus on focus-in; Validate, then LostFocus, on focus-out. Qt has no validation event, and the
// focus also "leaves" when the window is deactivated or a popup or menu opens; those departures run
// nothing, since the field keeps the focus within its window. Install on the combo box itself for
// an editable combo: its line edit sees no focus events.
class FieldEvents : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    // The handlers of the field, created on first use and owned by the field.
    static FieldEvents& of(QWidget* field);

    void onGotFocus(Handler handler) { m_gotFocus = std::move(handler); }
    void onValidate(Handler handler) { m_validate = std::move(handler); }
    void onLostFocus(Handler handler) { m_lostFocus = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FieldEvents(QWidget* field);

    Handler m_gotFocus;
    Handler m_validate;
    Handler m_lostFocus;
};
