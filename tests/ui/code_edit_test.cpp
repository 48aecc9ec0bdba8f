// The script editor's text box: indentation keys over lines and
// selections as one undo step, Enter's automatic indentation, the gutter's
// width by digits and its painting of the cursor's line, the fixed font.
#include "ui/controls/code_edit.h"

#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Drives a real CodeEdit with simulated key presses and compares its whole text afterwards, then
// checks the gutter's width and pixels. select places the cursor through positionOf, which turns a
// line counted from 1 and a column counted from 0 into a document position; the line must exist in
// the text. The key tests need only the text, while the gutter tests show the widget first,
// because they read its geometry and painting.
int positionOf(const CodeEdit& edit, int line, int column)
{
    return edit.document()->findBlockByNumber(line - 1).position() + column;
}

// The editor holding `text` with lines and columns counted from 1 and 0.
void select(CodeEdit& edit, int fromLine, int fromColumn, int toLine, int toColumn)
{
    QTextCursor cursor(edit.document());
    cursor.setPosition(positionOf(edit, fromLine, fromColumn));
    // KeepAnchor leaves the anchor at the first position, so the span between becomes the
    // selection. Equal positions give a plain cursor with nothing selected.
    cursor.setPosition(positionOf(edit, toLine, toColumn), QTextCursor::KeepAnchor);
    // The cursor built here is separate from the editor's own, so it has no effect until it is
    // set.
    edit.setTextCursor(cursor);
}

TEST(CodeEdit, TabOverLinesIsOneUndoStep)
{
    CodeEdit edit;
    edit.setPlainText("a\nbb\ncc\ndd\ne");
    select(edit, 2, 1, 4, 1);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), "a\n    bb\n    cc\n    dd\ne");
    // A single undo has to take back all three insertions.
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), "a\nbb\ncc\ndd\ne");

    select(edit, 2, 0, 3, 0);  // ends where line 3 begins
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), "a\n    bb\ncc\ndd\ne");

    select(edit, 2, 0, 4, 2);
    QTest::keyClick(&edit, Qt::Key_Backtab);
    EXPECT_EQ(edit.toPlainText(), "a\nbb\ncc\ndd\ne");
}

TEST(CodeEdit, TabInsideALineAndShiftTabOnOne)
{
    CodeEdit edit;
    edit.setPlainText("abcdef");
    // A selection within one line is replaced, not indented: "bc" gives way to four spaces.
    select(edit, 1, 1, 1, 3);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), "a    def");
    select(edit, 1, 0, 1, 0);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), "    a    def");

    struct Case {
        const char* line;
        const char* after;
    };
    // One press removes up to four leading spaces or a single tab, never both: six spaces leave
    // two, and two spaces before a tab leave the tab.
    const Case cases[] = {{"      x", "  x"}, {"\tx", "x"}, {"  \tx", "\tx"}, {"x", "x"}, {"", ""}};
    for (const Case& c : cases) {
        edit.setPlainText(c.line);
        select(edit, 1, 0, 1, 0);
        // Shift+Tab arrives here as Tab with a modifier and in the test above as Backtab; the
        // editor has to handle both forms.
        QTest::keyClick(&edit, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(edit.toPlainText(), c.after) << "Shift+Tab on [" << c.line << "]";
    }
}

TEST(CodeEdit, EnterIndentsAfterBlockOpeners)
{
    struct Case {
        const char* line;
        int column;  // -1: the line's end
        Qt::KeyboardModifiers modifiers;
        const char* after;
    };
    // The new line copies the old one's indentation, tabs included, and adds four spaces after a
    // block opener. Only the text before the cursor decides: splitting after "For" adds four
    // spaces in front of the remaining " i", which makes five. "Forward()" shows that a keyword
    // must be a whole word.
    const Case cases[] = {
        {"    If a Then", -1, {}, "    If a Then\n        "},
        {"    End If", -1, {}, "    End If\n    "},
        {"x = {", -1, {}, "x = {\n    "},
        {"  Case Else", -1, {}, "  Case Else\n      "},
        {"    End Sub", -1, {}, "    End Sub\n    "},
        {"\tDim a", -1, {}, "\tDim a\n\t"},
        {"For i = 1 To 3", 3, {}, "For\n     i = 1 To 3"},
        {"If a Then", -1, Qt::ShiftModifier, "If a Then\n    "},
        {"Forward()", -1, {}, "Forward()\n"},
        {"    If a Then", -1, Qt::ControlModifier, "    If a Then"},  // the base editor's; no new line
    };
    for (const Case& c : cases) {
        CodeEdit edit;
        edit.setPlainText(c.line);
        // strlen counts bytes, which equal columns only while the case texts stay plain ASCII.
        const int column = c.column < 0 ? int(strlen(c.line)) : c.column;
        select(edit, 1, column, 1, column);
        QTest::keyClick(&edit, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(edit.toPlainText(), c.after) << "Enter in [" << c.line << "]";
    }
}

TEST(CodeEdit, GutterWidthGrowsAtAThousandLines)
{
    CodeEdit edit;
    edit.resize(300, 200);
    edit.show();
    const int digit = edit.fontMetrics().horizontalAdvance('9');
    EXPECT_EQ(edit.gutterWidth(), 3 * digit + 12);
    // 998 line breaks make 999 lines, the last one empty; the append below adds the thousandth.
    edit.setPlainText(QString("x\n").repeated(998));  // 999 lines
    EXPECT_EQ(edit.blockCount(), 999);
    EXPECT_EQ(edit.gutterWidth(), 3 * digit + 12);
    edit.appendPlainText("x");
    EXPECT_EQ(edit.gutterWidth(), 4 * digit + 12);
    // The text area has to start where the gutter ends, or the numbers would cover the text.
    EXPECT_EQ(edit.viewport()->geometry().left() - edit.contentsRect().left(), 4 * digit + 12);
    EXPECT_EQ(edit.gutter()->width(), 4 * digit + 12);  // followed the margin at once
    EXPECT_TRUE(QFontInfo(edit.font()).fixedPitch());
    EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// The darkest grey of the gutter's pixels along one text line.
int darkest(const QImage& image, int top, int height)
{
    // Starts at white, which is also the result if no pixel is looked at.
    int low = 255;
    // Stops at the image's bottom edge and leaves out the two rightmost columns, so the gutter's
    // edge line does not count as text.
    for (int y = top; y < top + height && y < image.height(); ++y)
        for (int x = 0; x < image.width() - 2; ++x)
            low = std::min(low, qGray(image.pixel(x, y)));
    return low;
}

TEST(CodeEdit, GutterDrawsTheCursorLineBlack)
{
    CodeEdit edit;
    edit.resize(300, 200);
    edit.setPlainText("one\ntwo\nthree");
    edit.show();
    QTest::qWait(20);
    const int line = edit.fontMetrics().height();
    select(edit, 2, 0, 2, 0);
    const QImage image = edit.gutter()->grab().toImage();
    const int top = edit.cursorRect().top();  // the viewport's rows are the gutter's
    EXPECT_LT(darkest(image, top, line), 40) << "line 2 in black";
    EXPECT_GT(darkest(image, top - line, line), 100) << "line 1 in grey";
    // The last column is the gutter's edge line; the next check takes a spot below the three lines
    // of text, where only the background shows.
    EXPECT_EQ(image.pixelColor(image.width() - 1, 2), QColor(0xDA, 0xDA, 0xDA));
    EXPECT_EQ(image.pixelColor(1, image.height() - 2), QColor(0xF0, 0xF0, 0xF0));
}

}  // namespace
}  // namespace kvn
