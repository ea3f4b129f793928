#pragma once

#include <QString>
#include <QStringView>

class QPlainTextEdit;

// The procedure text, held once: in the read-only view's document, which keeps one paragraph
// separator for each CR LF of the canonical text. The canonical text, which the block search works
// on and which goes to the clipboard, is read from the document when it is wanted; every edit is
// made in place, so no command copies the whole text.
class ProcedureBox {
public:
    // A place or a stretch in the canonical text, with the number of CR LF pairs before it or in
    // it, which the view counts as one character each: the view's position is offset - breaks.
    // Callers know both from the block lengths.
    struct Span {
        qsizetype offset = 0;
        qsizetype breaks = 0;
    };

    explicit ProcedureBox(QPlainTextEdit* view);

    // The canonical text, with CR LF line breaks.
    QString text() const;

    // True when the canonical text holds exactly this text at the place.
    bool holdsAt(Span at, QStringView text) const;

    void append(const QString& text);
    void insert(Span at, const QString& text);
    // Takes out a stretch; one that runs past the end ends there.
    void remove(Span from, Span length);
    void replace(Span at, Span length, const QString& replacement);
    void clear();

    // Caret at the start with nothing selected, which scrolls the view back to its top.
    void caretToTop();

    static qsizetype breaksIn(QStringView text) { return text.count(u"\r\n"); }
    static Span spanOf(QStringView text) { return {text.size(), breaksIn(text)}; }

private:
    QPlainTextEdit* m_view;
};
