#pragma once
// The Title Editor's Font dialog (family with a type-ahead list drawn in
// each face, weight, style, underline, strikethrough, size, line spacing
// and a live sample) and its helpers. GUI thread.
#include "titles/editor/title_fields.h"

#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

class QWidget;

namespace kvn {

// Modal. True on "OK": `value` then holds the dialog's values and `apply`
// has been called with them; "Apply" calls it without closing.
bool fontDialog(QWidget* parent, FontValue& value, const std::function<void(const FontValue&)>& apply);
// The sample's font: the value's family before "Segoe UI", "Helvetica
// Neue" and "Arial", weight clamped to 1 … 1000.
QFont sampleFont(const FontValue& value, int pixelSize);
// "700" -> "Bold", "330" -> "Book"; "bold" -> "Bold", "normal" -> "Regular"; else the text.
QString weightName(const QString& weight);

// Draws each family name in its own face, rows 120 x 22.
class FontNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~FontNameDelegate() override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace kvn
