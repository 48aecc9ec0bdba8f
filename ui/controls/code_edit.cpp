/*
 * Extends a plain-text editor with a line-number gutter and its own handling of Tab and Enter. The
 * gutter is a child widget lying in the left viewport margin; it hands its painting back to the
 * editor, which knows the block geometry. Signals for block count, scrolling and cursor moves keep
 * the margin and the numbers current. Key presses are sorted in keyPressEvent: Tab goes to
 * shiftLines, Enter to breakLine, which asks opensBlock about extra indentation, and the rest to
 * the base class.
 */
#include "ui/controls/code_edit.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>

namespace kvn {

namespace {

constexpr int kFontPoints = 12;
// Has to agree with the length of kFourSpaces and with the tab stop of four spaces set in the
// constructor, or indenting and unindenting would no longer cancel out.
constexpr int kIndent = 4;
const QString kFourSpaces = QStringLiteral("    ");

// "Menlo" is asked for first; where it is missing (here it resolves to a
// proportional face) the packaged fixed-pitch DejaVu Sans Mono stands in.
QFont editorFont()
{
    const QString menlo = QStringLiteral("Menlo");
    QFont font(QFontDatabase::hasFamily(menlo) && QFontDatabase::isFixedPitch(menlo)
                   ? menlo
                   : QStringLiteral("DejaVu Sans Mono"),
               kFontPoints);
    // The hint steers Qt's font matching towards a monospaced face if the named family is not
    // available.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

int digitsOf(int count)
{
    // Counts by dividing: 1000 passes through 100 and 10 to 1, which gives 4. Counts below 1 are
    // treated as 1, so the result is at least one digit.
    int digits = 1;
    for (int n = std::max(count, 1); n >= 10; n /= 10)
        ++digits;
    return digits;
}

// The characters Shift+Tab takes from the start of a line: up to four
// spaces, else one tab.
int outdentWidth(const QString& line)
{
    // Six leading spaces give 4, two give 2, and a leading tab gives 1. Spaces followed by a tab
    // lose just the spaces.
    int spaces = 0;
    while (spaces < kIndent && spaces < line.size() && line[spaces] == QLatin1Char(' '))
        ++spaces;
    if (spaces == 0 && line.startsWith(QLatin1Char('\t')))
        return 1;
    return spaces;
}

}  // namespace

// Painting is forwarded because it needs firstVisibleBlock and the block geometry, which are
// protected members of QPlainTextEdit. The editor is the parent and so deletes the gutter.
class CodeEdit::Gutter : public QWidget {
public:
    explicit Gutter(CodeEdit* editor) : QWidget(editor), editor_(editor) {}
    ~Gutter() override = default;

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }

private:
    CodeEdit* editor_;
};

bool opensBlock(const QString& prefix)
{
    // "If x Then" opens a block, "If x Then y = 1" does not, since Then must end the text. The
    // word boundary keeps "Format" from passing as For. Both patterns are compiled once and ignore
    // case.
    static const QRegularExpression opener(
        QStringLiteral("(\\bThen\\s*$|^\\s*(For|While|Do|Sub|Function|Select|Else|ElseIf|Case|Try)\\b|\\{\\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression closer(QStringLiteral("^\\s*End\\b"), QRegularExpression::CaseInsensitiveOption);
    return opener.match(prefix).hasMatch() && !closer.match(prefix).hasMatch();
}

CodeEdit::CodeEdit() : gutter_(new Gutter(this))
{
    gutter_->setObjectName(QStringLiteral("codeGutter"));
    const QFont font = editorFont();
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Set in pixels from the width of a space, so a tab character lines up with four typed spaces
    // in this font.
    setTabStopDistance(4.0 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    setStyleSheet(QStringLiteral("QPlainTextEdit{background:#fff;color:#000;border:1px solid #7A7A7A;}"));
    // Reserves the strip the gutter is drawn in. It follows setFont because gutterWidth measures
    // the current font.
    setViewportMargins(gutterWidth(), 0, 0, 0);

    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(gutterWidth(), 0, 0, 0); });
    // A scroll reports its distance in dy, and the painted numbers are moved by it; with dy 0 just
    // the changed band is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    // The whole gutter is repainted, as both the line left and the line entered change weight.
    connect(this, &QPlainTextEdit::cursorPositionChanged, gutter_, qOverload<>(&QWidget::update));
}

CodeEdit::~CodeEdit() = default;

QWidget* CodeEdit::gutter() const
{
    return gutter_;
}

int CodeEdit::gutterWidth() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digitsOf(blockCount()), 3) + 12;
}

void CodeEdit::paintGutter(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    const int width = gutterWidth();
    QPainter painter(gutter_);
    painter.fillRect(dirty, QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(QColor(0xDA, 0xDA, 0xDA));
    painter.drawLine(width - 1, dirty.top(), width - 1, dirty.bottom());

    QFont normal = font();
    normal.setWeight(QFont::Normal);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    const int lineHeight = fontMetrics().height();
    const int current = textCursor().blockNumber();

    // Starts at the first visible block and stops below the dirty area, so the cost depends on the
    // lines on screen and not on the document's length. contentOffset turns document coordinates
    // into viewport ones.
    QTextBlock block = firstVisibleBlock();
    int n = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    while (block.isValid() && top <= dirty.bottom()) {
        if (block.isVisible() && bottom >= dirty.top()) {
            const bool isCurrent = n == current;
            painter.setFont(isCurrent ? bold : normal);
            painter.setPen(isCurrent ? QColor(Qt::black) : QColor(0x8A, 0x8A, 0x8A));
            painter.drawText(0, top, width - 6, lineHeight, Qt::AlignRight, QString::number(n + 1));
        }
        // Each block's top is the previous one's bottom. n advances for skipped blocks too, so the
        // numbers stay true; it counts from 0, hence the n + 1 when drawn.
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++n;
    }
}

void CodeEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Qt usually reports Shift+Tab as Key_Backtab; the modifier test below also covers a plain
    // Key_Tab with Shift held.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        shiftLines(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return;
    }
    // Shift+Enter is taken here too, so it starts a real new line where the base class would
    // insert a line separator. With Ctrl or Meta the key goes to the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        breakLine();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEdit::resizeEvent(QResizeEvent* event)
{
    // The base class lays out its viewport first; the gutter then fills the left margin over the
    // full inner height.
    QPlainTextEdit::resizeEvent(event);
    const QRect contents = contentsRect();
    gutter_->setGeometry(contents.left(), contents.top(), gutterWidth(), contents.height());
}

void CodeEdit::shiftLines(bool outdent)
{
    QTextCursor cursor = textCursor();
    // selectedText marks line ends with the paragraph separator, not with "\n".
    const bool spansLines = cursor.selectedText().contains(QChar::ParagraphSeparator);
    // Within one line Tab acts like typing: the spaces replace whatever is selected. Shift+Tab
    // goes on below even without a selection.
    if (!spansLines && !outdent) {
        cursor.insertText(kFourSpaces);
        return;
    }
    const QTextDocument* doc = document();
    const int first = doc->findBlock(cursor.selectionStart()).blockNumber();
    const QTextBlock endBlock = doc->findBlock(cursor.selectionEnd());
    int last = endBlock.blockNumber();
    // A selection that ends where a line begins leaves that line alone.
    if (cursor.hasSelection() && cursor.selectionEnd() == endBlock.position() && last > first)
        --last;

    // An edit block belongs to the document, so the changes made through the other cursors below
    // still undo in one step.
    cursor.beginEditBlock();
    // Lines are looked up by number because each edit shifts the positions after it, while the
    // number of lines stays the same.
    for (int n = first; n <= last; ++n) {
        QTextCursor at(doc->findBlockByNumber(n));
        if (!outdent) {
            at.insertText(kFourSpaces);
            continue;
        }
        const int width = outdentWidth(at.block().text());
        if (width == 0)
            continue;
        at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, width);
        at.removeSelectedText();
    }
    cursor.endEditBlock();
}

void CodeEdit::breakLine()
{
    static const QRegularExpression leading(QStringLiteral("^\\s*"));
    QTextCursor cursor = textCursor();
    // Only the text before the cursor counts: with the cursor after "    If x Then", four spaces
    // are kept and four added, so the new line starts with eight.
    const QString prefix = cursor.block().text().left(cursor.positionInBlock());
    QString indentation = leading.match(prefix).captured(0);
    if (opensBlock(prefix))
        indentation += kFourSpaces;
    cursor.insertText(QLatin1Char('\n') + indentation);
    // textCursor returned a copy; this makes its place after the indentation the editor's own.
    setTextCursor(cursor);
}

}  // namespace kvn
