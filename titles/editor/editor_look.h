#pragma once
// What the Title Editor's files share of its look: the list style of the
// field and preset lists, the countdown's type face, the field groups, and
// sizes written as the status line and the font dialog show them.
#include <QString>

namespace kvn::titles {

inline constexpr const char* kEditorListStyle =
    "QListWidget{background:#2A3038;border:1px solid #3E4854;color:#D8DADD;outline:0;}"
    "QListWidget::item{min-height:22px;padding:0 4px;} QListWidget::item:hover{background:#333C46;}"
    "QListWidget::item:selected{background:#006400;color:#fff;}";

inline constexpr const char* kCountdownStyle = "font-family: Menlo, Consolas, monospace;";

// The field groups: button caption, field type, and the word of "This
// template has no %1 fields.".
struct EditorGroup {
    const char* caption;
    const char* type;
    const char* noun;
};
inline constexpr EditorGroup kEditorGroups[] = {
    {"Text", "Text", "text"}, {"Images", "Image", "image"}, {"Color", "Color", "colour"}};

// At most 6 significant digits, no trailing zeros: 48, 12.5.
inline QString sizeText(double v) { return QString::number(v, 'g', 6); }

}  // namespace kvn::titles
