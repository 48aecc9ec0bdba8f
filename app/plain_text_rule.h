#pragma once
// Texts from outside (an input's name from the network, a guest's name, a
// source's name, a file name, a data source's cell, an error that quotes
// them) reach labels and tool tips all over the window. Qt reads such a
// text as HTML when it looks like markup (Qt::AutoText, every QLabel's and
// every tool tip's default), and its rich text then opens and decodes the
// files the markup names (an <img>, a table's background, a style sheet)
// on the GUI thread, whole, beside the one reader of pictures: a FIFO
// holds the window for good, /dev/zero reads until memory runs out.
//
// The rule, installed once before any window: a label shows plain text
// unless the code that made it asked for markup, and so does a tool tip.
//  - A QLabel still in Qt::AutoText when it is polished becomes
//    Qt::PlainText. A label is polished before its first size hint, its
//    showing and its first paint, whichever comes first; a label asked its
//    height for a width before any of them reads its text as its format
//    says, so such code sets the format itself.
//  - Every tool tip (a widget's, an item's, an action's in a menu, one a
//    widget shows itself) is shown by QToolTip's one label, polished as it
//    is made: it shows plain text unless the help event that asked for it
//    came to a widget given its tip by setRichToolTip (an item view's,
//    for the tips of its items).
// A label meant to show markup says so (setTextFormat(Qt::RichText)) and
// escapes every outside text it embeds (toHtmlEscaped). GUI thread.
class QApplication;
class QString;
class QWidget;

namespace kvn {

void installPlainTextRule(QApplication& application);

// `widget`'s tool tip is `html`, shown as rich text: the program's own
// markup, every outside text in it escaped by the caller.
void setRichToolTip(QWidget* widget, const QString& html);

}  // namespace kvn
