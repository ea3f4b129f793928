#pragma once

// What the page's undo commands ask of the page around its listing: the editor, the selection and
// the enabled states of the buttons beside the two views.
class PropertyCommandHost {
public:
    // The enabled states of "↑", "↓", "×" and the two copy buttons.
    struct Buttons {
        bool up = false;
        bool down = false;
        bool del = false;
        bool copyMembers = false;
        bool copyProcedures = false;
    };

    virtual ~PropertyCommandHost() = default;

    virtual Buttons buttons() const = 0;
    virtual void setButtons(const Buttons& states) = 0;
    // Clears the editor as its button does.
    virtual void clearEditor() = 0;
    // The selected line, or -1; setting it runs the selection handler, as a click does.
    virtual int selectedLine() const = 0;
    virtual void selectLine(int line) = 0;
};
