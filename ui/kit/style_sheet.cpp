// The application sheet as its rule table, in base colours; the order of the
// rules decides between rules of equal weight (warn over live over on over
// preview). %1 is the font family list.
#include "ui/kit/theme.h"

#include <QFont>

#include <array>

namespace kvn {

namespace {

// One row of the table: a selector list and its declarations without the braces, which
// baseStyleSheet adds. Both are plain pointers to string literals, so the table is a compile-time
// constant that owns nothing; a row must not point at text built at run time.
struct Rule {
    // Selectors weigh as in CSS: attributes and pseudo-states count before types, and a later row
    // wins only on a tie. A type name also matches subclasses, so QAbstractSpinBox covers QSpinBox
    // and QDoubleSpinBox.
    const char* selectors;
    // A colour follows the theme only if it is spelled as in basePalette, with six digits: #404B56
    // becomes #4A4A4A under Charcoal7. Short forms such as #000, and colours outside the palette
    // such as the green #006400, stay the same under every palette.
    const char* declarations;
};

// Moving or splitting a row can change which one wins. A button with centre, live and warn set
// matches [centre][live] with two attributes, which beats a lone [warn], so the warn row also
// lists [centre][warn], equal in weight and later. The same holds under a light parent: its
// QPushButton row has one attribute and two types and outweighs QPushButton[on], so on is repeated
// there. The light label row must stay below the light QWidget row, or labels would get a white
// background. QAbstractSpinBox's padding-right has to follow the QSpinBox row's padding, which
// would reset it to 3px.
constexpr std::array kRules{
    Rule{"*", "font-family: %1; font-size: 11px"},
    Rule{"QWidget", "background: #1E2328; color: #D8DADD"},
    Rule{"QToolTip", "background: #FFFFE1; color: #000; border: 1px solid #767676; padding: 2px"},
    Rule{"QPushButton, QToolButton",
         "background: #293038; border: 1px solid #3E4854; color: #D8DADD; padding: 1px 7px; min-height: 18px"},
    Rule{"QPushButton:hover, QToolButton:hover", "background: #313A44"},
    // The file dialogs' tool buttons are of a fixed size: the buttons'
    // padding left their icons a dot's room.
    Rule{"QFileDialog QToolButton", "padding: 2px; min-height: 0px"},
    Rule{"QPushButton:pressed, QToolButton:pressed", "background: #1B2026"},
    Rule{"QPushButton[preview=\"true\"]", "background: #CC7018; border-color: #FF8C00; color: #FFFFFF"},
    Rule{"QPushButton:checked, QPushButton[on=\"true\"], QToolButton:checked",
         "background: #006400; border-color: #189618; color: #FFFFFF"},
    Rule{"QPushButton[live=\"true\"], QToolButton[live=\"true\"]",
         "background: #8B0000; border-color: #D01818; color: #FFFFFF"},
    Rule{"QPushButton:disabled, QToolButton:disabled", "color: #5C6670"},
    Rule{"QPushButton[centre=\"true\"]", "background: #404B56; border: 1px solid #56626E"},
    Rule{"QPushButton[centre=\"true\"]:checked, QPushButton[centre=\"true\"][on=\"true\"]",
         "background: #006400; border-color: #189618"},
    Rule{"QPushButton[centre=\"true\"][live=\"true\"]", "background: #8B0000; border-color: #D01818"},
    Rule{"QPushButton[warn=\"true\"], QPushButton[centre=\"true\"][warn=\"true\"]",
         "background: #E8C000; border-color: #FFE040; color: #000000"},
    Rule{"QPushButton[flat=\"true\"]", "border: none; background: transparent"},
    Rule{"QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QPlainTextEdit, QTextEdit",
         "background: #FFFFFF; color: #000000; border: 1px solid #7A7A7A; selection-background-color: #0078D7; "
         "selection-color: #fff; padding: 1px 3px"},
    Rule{"QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled", "background: #F0F0F0; color: #8A8A8A"},
    Rule{"QAbstractSpinBox", "padding-right: 16px"},
    Rule{"QAbstractSpinBox::up-button, QAbstractSpinBox::down-button",
         "subcontrol-origin: border; width: 15px; background: #EDEDED; border: none; border-left: 1px solid #B4B4B4"},
    Rule{"QAbstractSpinBox::up-button", "subcontrol-position: top right; border-bottom: 1px solid #D2D2D2"},
    Rule{"QAbstractSpinBox::down-button", "subcontrol-position: bottom right"},
    Rule{"QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover", "background: #DCEBFA"},
    Rule{"QAbstractSpinBox::up-button:pressed, QAbstractSpinBox::down-button:pressed", "background: #C2DCF5"},
    Rule{"QAbstractSpinBox::up-arrow", "image: url(:/icons/up.svg); width: 7px; height: 4px"},
    Rule{"QAbstractSpinBox::down-arrow", "image: url(:/icons/down.svg); width: 7px; height: 4px"},
    Rule{"QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off", "image: url(:/icons/up-off.svg)"},
    Rule{"QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off",
         "image: url(:/icons/down-off.svg)"},
    Rule{"QComboBox QAbstractItemView",
         "background: #FFFFFF; color: #000; selection-background-color: #0078D7; selection-color: #fff"},
    Rule{"QComboBox::drop-down", "border: none; width: 16px"},
    Rule{"QComboBox::down-arrow", "image: url(:/icons/down.svg); width: 10px; height: 6px"},
    Rule{"QCheckBox, QRadioButton", "background: transparent; spacing: 5px"},
    Rule{"QCheckBox::indicator, QRadioButton::indicator",
         "width: 13px; height: 13px; background: #FFFFFF; border: 1px solid #7A7A7A"},
    Rule{"QRadioButton::indicator", "border-radius: 7px"},
    Rule{"QCheckBox::indicator:checked", "image: url(:/icons/check.svg)"},
    Rule{"QTableView::indicator", "width: 13px; height: 13px; background: #FFFFFF; border: 1px solid #7A7A7A"},
    Rule{"QTableView::indicator:checked", "image: url(:/icons/check.svg)"},
    Rule{"QRadioButton::indicator:checked", "image: url(:/icons/radio.svg)"},
    Rule{"QCheckBox::indicator:disabled, QRadioButton::indicator:disabled",
         "background: #C8C8C8; border-color: #9A9A9A"},
    Rule{"QGroupBox", "border: 1px solid #3E4854; margin-top: 8px; padding-top: 6px"},
    Rule{"QGroupBox::title", "subcontrol-origin: margin; left: 8px; padding: 0 3px"},
    Rule{"QScrollBar:vertical", "background: #1E2328; width: 12px; margin: 0"},
    Rule{"QScrollBar::handle:vertical", "background: #404B56; min-height: 24px"},
    Rule{"QScrollBar:horizontal", "background: #1E2328; height: 12px; margin: 0"},
    Rule{"QScrollBar::handle:horizontal", "background: #404B56; min-width: 24px"},
    Rule{"QScrollBar::add-line, QScrollBar::sub-line", "width: 0; height: 0"},
    Rule{"QMenu", "background: #F0F0F0; color: #000; border: 1px solid #A0A0A0"},
    Rule{"QMenu::item", "padding: 3px 24px 3px 26px"},
    Rule{"QMenu::item:selected", "background: #91C9F7; color: #000"},
    Rule{"QMenu::item:disabled", "color: #8A8A8A"},
    Rule{"QMenu::separator", "height: 1px; background: #C8C8C8; margin: 3px 4px"},
    Rule{"QMenu[dark=\"true\"]", "background: #1E2328; color: #D8DADD; border: 1px solid #3E4854"},
    Rule{"QMenu[dark=\"true\"]::item:selected", "background: #404B56; color: #fff"},
    Rule{"QTabBar::tab", "background: #293038; border: 1px solid #3E4854; padding: 4px 10px; color: #D8DADD"},
    Rule{"QTabBar::tab:selected", "background: #006400; border-color: #189618; color: #fff"},
    Rule{"QListWidget, QTreeWidget, QTableWidget, QTableView",
         "background: #FFFFFF; color: #000; border: 1px solid #7A7A7A; gridline-color: #D0D0D0"},
    Rule{"QListWidget::item:selected, QTreeWidget::item:selected, QTableWidget::item:selected, "
         "QTableView::item:selected",
         "background: #0078D7; color: #fff"},
    Rule{"QHeaderView::section",
         "background: #F0F0F0; color: #000; border: none; border-right: 1px solid #D0D0D0; border-bottom: 1px solid "
         "#D0D0D0; padding: 2px 4px"},
    Rule{"QSlider::groove:horizontal", "height: 3px; background: #404B56"},
    Rule{"QSlider::handle:horizontal", "width: 9px; margin: -6px 0; background: #404B56; border: 1px solid #FFFFFF"},
    Rule{"QSlider::groove:vertical", "width: 3px; background: #404B56"},
    Rule{"QSlider::handle:vertical", "height: 9px; margin: 0 -6px; background: #404B56; border: 1px solid #FFFFFF"},
    Rule{"QDialog", "background: #1E2328"},
    Rule{"QFrame[light=\"true\"], QWidget[light=\"true\"]", "background: #FFFFFF; color: #000"},
    Rule{"QWidget[light=\"true\"] QWidget, QWidget[light=\"true\"] QGroupBox", "background: #FFFFFF; color: #000"},
    Rule{"QWidget[light=\"true\"] QLineEdit, QWidget[light=\"true\"] QSpinBox, QWidget[light=\"true\"] "
         "QDoubleSpinBox, QWidget[light=\"true\"] QComboBox, QWidget[light=\"true\"] QPlainTextEdit",
         "background: #FFFFFF; color: #000"},
    Rule{"QWidget[light=\"true\"] QListWidget", "background: #FFFFFF; color: #000"},
    Rule{"QWidget[light=\"true\"] QLabel, QWidget[light=\"true\"] QCheckBox, QWidget[light=\"true\"] QRadioButton",
         "color: #000; background: transparent"},
    Rule{"QWidget[light=\"true\"] QPushButton", "background: #E1E1E1; color: #000; border: 1px solid #ADADAD"},
    Rule{"QWidget[light=\"true\"] QPushButton:hover", "background: #E5F1FB; border-color: #0078D7"},
    Rule{"QWidget[light=\"true\"] QPushButton:checked, QWidget[light=\"true\"] QPushButton[on=\"true\"]",
         "background: #006400; color: #fff; border-color: #189618"},
    Rule{"QWidget[light=\"true\"] QGroupBox", "border: 1px solid #C8C8C8; color: #000"},
    Rule{"QWidget[light=\"true\"] QCheckBox:disabled, QWidget[light=\"true\"] QRadioButton:disabled, "
         "QWidget[light=\"true\"] QLabel:disabled",
         "color: #9A9A9A"},
    Rule{"QWidget[light=\"true\"] QLineEdit:disabled, QWidget[light=\"true\"] QSpinBox:disabled, "
         "QWidget[light=\"true\"] QDoubleSpinBox:disabled, QWidget[light=\"true\"] QComboBox:disabled, "
         "QWidget[light=\"true\"] QPlainTextEdit:disabled",
         "background: #F0F0F0; color: #8A8A8A; border-color: #C8C8C8"},
    Rule{"QWidget[light=\"true\"] QPushButton:disabled",
         "background: #F0F0F0; color: #9A9A9A; border-color: #D0D0D0"},
    Rule{"QCheckBox::indicator:checked:disabled, QRadioButton::indicator:checked:disabled",
         "background: #C8C8C8; border-color: #9A9A9A"},
    Rule{"QLabel", "background: transparent"},
    Rule{"QScrollArea", "border: none"},
};

}  // namespace

// Goes into the sheet as the value of font-family, so the quotes round the name with a space are
// part of the text. toolTipSheet uses the same list, which keeps tool tips in the application's
// font.
QString fontFamilies()
{
    return QStringLiteral("\"Segoe UI\", Arial");
}

// The text is in base colours whatever palette is active. applyTheme passes it through themeSheet
// each time, so a change from one palette to another starts from base colours and not from an
// already recoloured sheet.
QString baseStyleSheet()
{
    // Built on the first call and kept: the lambda runs once, so the font substitutions are also
    // registered once, before a caller can have the sheet. A different answer from fontFamilies
    // after that would not reach it.
    static const QString sheet = [] {
        // The monospaced families sheets name ("Menlo, Consolas, monospace")
        // are drawn with DejaVu Sans Mono: fontconfig would answer an unknown
        // first family with a proportional face and end the list there.
        QFont::insertSubstitutions(QStringLiteral("Menlo"), {QStringLiteral("DejaVu Sans Mono")});
        // Each family needs its own entry, because a substitution is looked up by the name asked
        // for; a sheet that begins with Consolas gets nothing from Menlo's entry.
        QFont::insertSubstitutions(QStringLiteral("Consolas"), {QStringLiteral("DejaVu Sans Mono")});
        QString text;
        // Appends the rows in table order, on which ties depend, one line each: the second becomes
        // "QWidget { background: #1E2328; color: #D8DADD }". The text is read as Latin-1, so a row
        // can't hold characters outside that set.
        for (const Rule& rule : kRules)
            text += QString::fromLatin1(rule.selectors) + QLatin1String(" { ") + QString::fromLatin1(rule.declarations)
                    + QLatin1String(" }\n");
        // The marker is filled after all rows are joined; it stands in the first row, which then
        // reads font-family: "Segoe UI", Arial; font-size: 11px. Another %1 in the table would be
        // filled with the font list as well, so a percent sign directly before a digit is not
        // plain text here.
        return text.arg(fontFamilies());
    }();
    // The copy shares its data with the static until one is changed, so returning it by value is
    // cheap and a caller's changes don't reach the kept sheet.
    return sheet;
}

}  // namespace kvn
