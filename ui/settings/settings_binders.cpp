// The binders of the Settings window: one control bound to one field of the
// edited copy, written on every change by the operator and set again by its
// refresher with its signals blocked.
#include "ui/kit/settings_widgets.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/settings_window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

namespace kvn {

namespace {

QString fieldText(const std::string& value) { return QString::fromStdString(value); }

// A width of 0 leaves the size to the widget and its layout.
template <class Widget>
void fixWidthUnlessZero(Widget* widget, int width)
{
    if (width != 0)
        widget->setFixedWidth(width);
}

}  // namespace

// The field is an accessor applied to `edited_` at each use, not a stored pointer, so the binding
// still holds after the whole copy has been assigned anew. Each change ends in refreshAll, since
// other controls may depend on this value.
QCheckBox* SettingsWindow::chk(const QString& label, SettingsField<bool> field)
{
    auto* box = new QCheckBox(label);
    connect(box, &QCheckBox::toggled, box, [this, field](bool checked) {
        field(edited_) = checked;
        refreshAll();
    });
    addRefresher([this, box, field] {
        // setChecked emits toggled on a change, which would write the field and start another
        // refreshAll from inside the running one.
        const QSignalBlocker block(box);
        box->setChecked(field(edited_));
    });
    return box;
}

// A click inverts the field and not the button; the look follows from the field through the
// refresher, so the two cannot drift apart.
QPushButton* SettingsWindow::tog(SettingsField<bool> field, const QString& toolTip, const QString& fixedLabel,
                                 int width)
{
    QPushButton* button = toggleButton(fixedLabel, width);
    button->setToolTip(toolTip);
    connect(button, &QPushButton::clicked, button, [this, field] {
        bool& value = field(edited_);
        value = !value;
        refreshAll();
    });
    addRefresher([this, button, field] { setToggleLook(button, field(edited_)); });
    return button;
}

// Stores the item's text itself. The activated signal comes only from the operator's choice, not
// from a change made in code, so a refresh never writes the field.
QComboBox* SettingsWindow::cmb(const QStringList& items, SettingsField<std::string> field, int width)
{
    auto* box = new QComboBox;
    box->addItems(items);
    fixWidthUnlessZero(box, width);
    connect(box, &QComboBox::activated, box, [this, box, field](int) {
        field(edited_) = box->currentText().toStdString();
        refreshAll();
    });
    addRefresher([this, box, field] { showTextItem(box, fieldText(field(edited_))); });
    return box;
}

QComboBox* SettingsWindow::cmbInt(const std::vector<int>& items, SettingsField<int> field, int width)
{
    auto* box = new QComboBox;
    for (int item : items)
        box->addItem(QString::number(item), item);
    fixWidthUnlessZero(box, width);
    connect(box, &QComboBox::activated, box, [this, box, field](int) {
        field(edited_) = box->currentData().toInt();
        refreshAll();
    });
    addRefresher([this, box, field] {
        const QSignalBlocker block(box);
        const int value = field(edited_);
        int index = box->findData(value);
        // A value outside the offered items is added rather than replaced. With items 30 and 60
        // and a field of 45, findData gives -1, "45" is appended at index 2 and selected; the next
        // refresh finds it there, so it is not added twice.
        if (index < 0) {
            box->addItem(QString::number(value), value);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    });
    return box;
}

// The list is rebuilt from `options` at each fill, so entries that come and go are followed. The
// item's data is what is stored and its label is only shown.
FreshCombo* SettingsWindow::cmbData(SettingsOptions options, SettingsField<std::string> field, int width,
                                    std::function<void(const std::string&, const std::string&)> onChange,
                                    const QString& missingSuffix)
{
    auto* box = new FreshCombo;
    fixWidthUnlessZero(box, width);
    const auto fill = [this, box, options, field, missingSuffix] {
        if (box->view() && box->view()->isVisible())
            return;  // never under the operator's eyes
        const QSignalBlocker block(box);
        box->clear();
        for (const auto& [value, label] : options())
            box->addItem(label, value);
        const QString value = fieldText(field(edited_));
        int index = box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The stored value is no longer offered. It gets an entry of its own, marked with the
        // suffix, so that the combo does not show some other choice as the current one; its data
        // stays the bare value.
        if (index < 0) {
            box->addItem(value + missingSuffix, value);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    };
    box->refill = fill;
    connect(box, &QComboBox::activated, box, [this, box, field, onChange](int) {
        const std::string chosen = box->currentData().toString().toStdString();
        // Has to run before the field is written, as it receives the old value from the field
        // itself. Choosing the same entry again does not call it.
        if (onChange && chosen != field(edited_))
            onChange(field(edited_), chosen);
        field(edited_) = chosen;
        refreshAll();
    });
    addRefresher(fill);
    return box;
}

QSpinBox* SettingsWindow::spin(int minimum, int maximum, SettingsField<int> field, int width)
{
    auto* box = new QSpinBox;
    // Set before the signal is connected: a new box holds 0, and a minimum of 1 moves it to 1 and
    // emits valueChanged, which would otherwise write 1 into the copy.
    box->setRange(minimum, maximum);
    fixWidthUnlessZero(box, width);
    connect(box, &QSpinBox::valueChanged, box, [this, field](int value) {
        field(edited_) = value;
        refreshAll();
    });
    addRefresher([this, box, field] {
        const QSignalBlocker block(box);
        // The box clamps what it is given. With a range of 1 to 10 and a field of 50 it shows 10,
        // and with its signals blocked the field stays 50 until the operator changes the box.
        box->setValue(field(edited_));
    });
    return box;
}

QDoubleSpinBox* SettingsWindow::dspin(double minimum, double maximum, double step, int decimals,
                                      SettingsField<double> field, int width)
{
    auto* box = new QDoubleSpinBox;
    // Decimals come before the range, because setRange rounds its bounds to the decimals in force:
    // at the default of 2, a minimum of 0.001 would become 0. Both precede the connection, so
    // neither can write the field.
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    fixWidthUnlessZero(box, width);
    connect(box, &QDoubleSpinBox::valueChanged, box, [this, field](double value) {
        field(edited_) = value;
        refreshAll();
    });
    addRefresher([this, box, field] {
        const QSignalBlocker block(box);
        box->setValue(field(edited_));  // shown clamped; the copy keeps its value
    });
    return box;
}

// Listens to textEdited, which setText does not emit, so the refresher needs no signal blocker.
QLineEdit* SettingsWindow::line(SettingsField<std::string> field, int width, bool password,
                                const QString& placeholder)
{
    auto* edit = new QLineEdit;
    fixWidthUnlessZero(edit, width);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(placeholder);
    connect(edit, &QLineEdit::textEdited, edit, [this, field](const QString& typed) {
        field(edited_) = typed.toStdString();
        refreshAll();
    });
    addRefresher([this, edit, field] {
        if (edit->hasFocus())
            return;  // typing is never disturbed
        const QString value = fieldText(field(edited_));
        // Setting even the same text would move the cursor and drop the undo history.
        if (edit->text() != value)
            edit->setText(value);
    });
    return edit;
}

QPushButton* SettingsWindow::swatch(SettingsField<std::string> field)
{
    auto* button = new QPushButton;
    button->setFixedSize(46, 20);
    button->setToolTip(QStringLiteral("Click to select colour"));
    connect(button, &QPushButton::clicked, button, [this, field] {
        const QColor chosen = QColorDialog::getColor(QColor(fieldText(field(edited_))), this, QStringLiteral("Color"));
        // Cancel gives an invalid colour, and the field keeps its value.
        if (!chosen.isValid())
            return;
        // Stored as # and six upper-case digits without alpha, so a chosen #1e90ff becomes
        // "#1E90FF".
        field(edited_) = chosen.name(QColor::HexRgb).toUpper().toStdString();
        refreshAll();
    });
    addRefresher([this, button, field] {
        const QString sheet = QStringLiteral("background:%1;border:1px solid #7A7A7A;").arg(fieldText(field(edited_)));
        if (button->styleSheet() != sheet)  // a new sheet polishes the button again
            button->setStyleSheet(sheet);
    });
    return button;
}

// The rule is judged on the edited copy at each refresh, so a change in one control can show or
// hide another at once. The widget is held by plain pointer and must live as long as the
// refresher.
void SettingsWindow::showIf(QWidget* widget, SettingsRule rule)
{
    addRefresher([this, widget, rule] { widget->setVisible(rule(edited_)); });
}

// Rules do not combine: each one sets the state outright, so a widget that depends on two
// conditions needs both in one rule.
void SettingsWindow::enable(QWidget* widget, SettingsRule rule)
{
    addRefresher([this, widget, rule] { widget->setEnabled(rule(edited_)); });
}

// The chosen tab lives in `index`, shared with the caller and no part of the edited copy. The
// refresh lets rules that read it take effect.
QTabBar* SettingsWindow::subTabs(const QStringList& titles, std::shared_ptr<int> index)
{
    return tabSelector(titles, std::move(index), [this] { refreshAll(); });
}

}  // namespace kvn
