#pragma once

// TTextPane: the window's two panes (Memo1, Memo2), plain-text areas like any other, except that a copy taken
// from them by hand (Ctrl+C, Ctrl+Insert, cutting, the context menu, dragging, the X selection) carries CR LF
// after every line, as the pane's text does and as the copy a run makes does. Qt's own copy ends lines with
// LF alone, which the compilers' editors would not take as the program's lines.
//
// No Q_OBJECT: the panes are QPlainTextEdit in every respect but the copy, and say so.

#include <QPlainTextEdit>

class TTextPane : public QPlainTextEdit {
public:
    explicit TTextPane(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    // A pane of bounded height asks for all of it, so that the window's layout gives it its designed height
    // wherever there is room, and takes height from it first where there is not.
    QSize sizeHint() const override;

protected:
    // The selection as plain text, CR LF after every line that the selection ends; nothing else changed.
    QMimeData* createMimeDataFromSelection() const override;
};
