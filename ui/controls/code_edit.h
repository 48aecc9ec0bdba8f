#pragma once
// The text box of the script editor: a plain-text editor with a gutter of
// line numbers on its left (the cursor's line in bold), a fixed-pitch font
// and no wrapping. Tab and Shift+Tab indent and unindent by four spaces,
// over every line a selection touches as one undo step; Enter keeps the
// line's indentation and adds four spaces after a VB.NET block opener or a
// JavaScript line ending in "{". No colouring. GUI thread.
#include <QPlainTextEdit>

class QPaintEvent;

namespace kvn {

class CodeEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    class Gutter;

    CodeEdit();
    ~CodeEdit() override;

    // The width of three digits of "9" (more past 999 lines) plus 12.
    int gutterWidth() const;
    // Paints the gutter's dirty rectangle: only the lines it crosses.
    void paintGutter(QPaintEvent* event);
    QWidget* gutter() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void shiftLines(bool outdent);
    void breakLine();

    Gutter* gutter_;
};

// Whether the text of a line before the cursor opens a block, so that the
// next line is indented four more: "Then" at its end, a leading For, While,
// Do, Sub, Function, Select, Else, ElseIf, Case or Try, or a "{" at its
// end; never a line beginning with End.
bool opensBlock(const QString& prefix);

}  // namespace kvn
