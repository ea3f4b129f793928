#pragma once

#include <QString>
#include <QStringView>

class QPlainTextEdit;

// The procedure text in two forms kept in step: the canonical text with CR LF line breaks, which the
// page's block search works on and which goes to the clipboard, and the read-only view, whose
// document holds one paragraph separator for each CR LF. Every edit is made in place in both, so no
// command copies the whole text.
class ProcedureBox {
public:
    // A place in the canonical text, with the number of CR LF pairs before it, which the view does
    // not count: the view's position is offset - breaks. Callers know both from the block lengths.
    struct Point {
        qsizetype offset = 0;
        qsizetype breaks = 0;
    };

    explicit ProcedureBox(QPlainTextEdit* view);

    const QString& text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // True when the canonical text holds exactly this text at the offset.
    bool holdsAt(qsizetype offset, QStringView text) const;

    void append(const QString& text);
    void remove(Point from, qsizetype length);
    void replace(Point at, qsizetype length, const QString& replacement);
    void clear();

    // Caret at the start with nothing selected, which scrolls the view back to its top.
    void caretToTop();

    static qsizetype breaksIn(QStringView text) { return text.count(u"\r\n"); }

private:
    QPlainTextEdit* m_view;
    QString m_text;
};
