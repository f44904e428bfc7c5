#include "text_pane.h"

#include <QMimeData>
#include <QTextCursor>

QMimeData* TTextPane::createMimeDataFromSelection() const {
    // The selected text holds a paragraph separator where a line ends (a line separator could only come from
    // pasted text): each becomes CR LF. Every other character, a no-break space included, stays as it is.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

QSize TTextPane::sizeHint() const {
    QSize hint = QPlainTextEdit::sizeHint();
    if (maximumHeight() < QWIDGETSIZE_MAX) {
        hint.setHeight(maximumHeight());
    }
    return hint;
}
