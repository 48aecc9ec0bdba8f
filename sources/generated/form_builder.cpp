/*
 * Turns a parameter schema into a grid of Qt editors and keeps one JSON object in step with them.
 * buildForm copies the schema into a shared FormState, gets an editor per field from makeEditor
 * and lays the rows out by group. A user edit runs from a widget signal through FormState::commit,
 * which stores the value, updates row visibility and then calls the owner's callback. Values from
 * outside go the other way, through setValues into the setValue of the editors whose value
 * changed, and are not reported as edits.
 */
#include "sources/generated/form_builder.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QColorDialog>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>
#include <algorithm>
#include <cmath>
#include <memory>

namespace kvn::gen {
namespace {

using Commit = std::function<void(const std::string& key, const Json& value)>;

// One row of the form. The widget pointers do not own; Qt parents take over once buildForm puts
// the widgets into a layout. setValue shows a value without committing it. It must not capture the
// shared FormState: the state holds the editors, so it would keep itself alive.
struct Editor {
    QWidget* label = nullptr;   // null for a Toggle
    QWidget* widget = nullptr;  // the editor or its row container
    std::function<void(const Json&)> setValue;
};

// Shared by the editors' signal handlers and by Form::setValues, so it lives until the last of
// them is gone.
struct FormState {
    Json values = Json::object();
    Schema schema;
    // The Field pointers aim into `schema` above, so that list must not change once editors exist.
    std::vector<std::pair<const Field*, Editor>> editors;
    std::function<void(const std::string&, const Json&)> onChange;

    void applyVisibility()
    {
        // A rule may look at any value, so one edit can show or hide any row; that is why all of
        // them are checked again. A hidden row keeps its value.
        const Params params = values.is_object() ? values : Json::object();
        for (auto& [entry, editor] : editors) {
            const bool visible = !entry->visibleIf || entry->visibleIf(params);
            if (editor.label)
                editor.label->setVisible(visible);
            editor.widget->setVisible(visible);
        }
    }

    void commit(const std::string& key, const Json& value)
    {
        // An equal value ends here, so a signal that fires twice reports once. The JSON library
        // compares numbers across types: 5 and 5.0 count as equal.
        if (const auto it = values.find(key); it != values.end() && *it == value)
            return;
        // Stored before the callback runs: if onChange leads back into setValues with the same
        // value, nothing differs and the editor in use is left alone.
        values[key] = value;
        applyVisibility();
        if (onChange)
            onChange(key, value);
    }
};

// A value of another type reads as empty text, where get<std::string>() alone would throw.
QString textOf(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Anything but a number reads as 0, which a spin box then clamps into its own range.
double numberOf(const Json& value) { return value.is_number() ? value.get<double>() : 0.0; }

Json wholeOrFloat(double value, bool whole)
{
    if (!whole)
        return Json(value);
    // With `whole`, 2.5 becomes the integer 3 and -2.5 becomes -3.
    const double rounded = std::round(value);  // halves away from zero
    // The limit lies below 2^63 (about 9.22e18), past which the cast to int64 would be undefined.
    // Larger values, and NaN, which fails the comparison, stay floating point.
    return std::fabs(rounded) < 9.0e18 ? Json(std::int64_t(rounded)) : Json(rounded);
}

// Each item carries its stored value as item data beside the label; a static option serves as
// both. Refilling a live combo moves its current index, so later callers block its signals and
// select again afterwards.
void fillChoices(QComboBox* combo, const Field& entry)
{
    combo->clear();
    if (entry.dynamicOptions) {
        for (const auto& [label, value] : entry.dynamicOptions())
            combo->addItem(label, QString::fromStdString(value));
        return;
    }
    for (const QString& option : entry.options)
        combo->addItem(option, option);
}

Editor choiceEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* combo = new DynCombo;
    fillChoices(combo, entry);
    const std::string key = entry.key;
    if (entry.dynamicOptions) {
        // The options may differ at each opening, so the list is rebuilt. `entry` refers to the
        // schema inside the FormState, which the handler connected below keeps alive.
        combo->beforePopup = [combo, &entry] {
            const QString current = combo->currentData().toString();
            const QSignalBlocker block(combo);
            fillChoices(combo, entry);
            int index = combo->findData(current);
            // The current choice is no longer offered: it goes back in under its raw value, so
            // merely opening the list does not switch the selection.
            if (index < 0) {
                combo->addItem(current, current);
                index = combo->count() - 1;
            }
            combo->setCurrentIndex(index);
        };
    }
    // activated fires for choices made by the user, not for setCurrentIndex. It also fires when
    // the same item is picked again; commit drops that repeat.
    QObject::connect(combo, &QComboBox::activated, combo, [state, key, combo](int) {
        state->commit(key, Json(combo->currentData().toString().toStdString()));
    });
    return {new QLabel(entry.label), combo, [combo, &entry](const Json& value) {
                // A value that is not a string is matched by its JSON text, so the number 5 finds
                // the option "5".
                const QString wanted = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                                         : QString::fromStdString(value.dump());
                const QSignalBlocker block(combo);
                // Fresh options are fetched only on a miss, as the wanted value may have been
                // added since the last fill.
                if (entry.dynamicOptions && combo->findData(wanted) < 0)
                    fillChoices(combo, entry);
                int index = combo->findData(wanted);
                if (index < 0)
                    index = combo->findText(wanted);
                // A dynamic choice shows an unknown value as an item of its own; a static one
                // falls back to the first option.
                if (index < 0 && entry.dynamicOptions) {
                    combo->addItem(wanted, wanted);
                    index = combo->count() - 1;
                }
                combo->setCurrentIndex(std::max(index, 0));
            }};
}

Editor toggleEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* box = new QCheckBox(entry.label);
    const std::string key = entry.key;
    QObject::connect(box, &QCheckBox::toggled, box, [state, key](bool on) { state->commit(key, Json(on)); });
    // The check box carries its own text, so there is no label and buildForm lets it span both
    // columns.
    return {nullptr, box, [box](const Json& value) {
                bool on = false;
                if (value.is_boolean())
                    on = value.get<bool>();
                else if (value.is_number())
                    on = value.get<double>() != 0.0;  // NaN counts as checked
                // toggled also fires for setChecked; without the blocker a loaded value would come
                // back as an edit.
                const QSignalBlocker block(box);
                box->setChecked(on);
            }};
}

// Must run before valueChanged is connected: with a minimum of 5, setRange moves a fresh box from
// 0 to 5, which would count as an edit.
void setUpSpin(QDoubleSpinBox* spin, const Field& entry)
{
    // Set first, because the range is rounded to these decimals.
    spin->setDecimals(entry.decimals);
    spin->setRange(entry.minimum, entry.maximum);
    spin->setSingleStep(entry.step);
    // Typing 120 is then reported once, on Enter or loss of focus, and not as 1, 12 and 120.
    spin->setKeyboardTracking(false);
}

Editor numberEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* spin = new QDoubleSpinBox;
    setUpSpin(spin, entry);
    spin->setSuffix(entry.suffix);
    spin->setMaximumWidth(140);
    const std::string key = entry.key;
    // The kind decides the JSON type here; sliderEditor goes by the decimals instead.
    const bool whole = entry.kind == FieldKind::Integer;
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin,
                     [state, key, whole](double value) { state->commit(key, wholeOrFloat(value, whole)); });
    return {new QLabel(entry.label), spin, [spin](const Json& value) {
                // Leaves a number alone while the user may be typing it.
                if (spin->hasFocus())
                    return;
                const QSignalBlocker block(spin);
                spin->setValue(numberOf(value));
            }};
}

// QSlider holds integers, so its position counts steps: 0 to 1 by 0.05 becomes 0 to 20, and
// position 7 means 0.35. The spin box beside it holds the value itself.
Editor sliderEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* slider = new QSlider(Qt::Horizontal);
    auto* spin = new QDoubleSpinBox;
    setUpSpin(spin, entry);
    spin->setFixedWidth(72);
    // The slider arithmetic divides by the step, so 0 counts as 1.
    const double step = entry.step != 0 ? entry.step : 1.0;
    slider->setRange(int(std::lround(entry.minimum / step)), int(std::lround(entry.maximum / step)));
    layout->addWidget(slider, 1);
    layout->addWidget(spin);
    const std::string key = entry.key;
    const bool whole = entry.decimals == 0;
    QObject::connect(slider, &QSlider::valueChanged, slider, [state, key, whole, step, spin](int position) {
        {
            // Without the blocker the spin box would answer with its own valueChanged and commit
            // the same move again. The inner scope ends it before commit, so the callback runs
            // with signals on.
            const QSignalBlocker block(spin);
            spin->setValue(position * step);
        }
        state->commit(key, wholeOrFloat(position * step, whole));
    });
    QObject::connect(spin, &QDoubleSpinBox::valueChanged, spin, [state, key, whole, step, slider](double value) {
        {
            // A typed value may lie between steps: 0.33 by 0.05 gives lround(6.6), position 7. If
            // the slider's signal got through, it would replace the 0.33 with 0.35.
            const QSignalBlocker block(slider);
            slider->setValue(int(std::lround(value / step)));
        }
        state->commit(key, wholeOrFloat(value, whole));
    });
    return {new QLabel(entry.label), row, [slider, spin, step](const Json& value) {
                const double number = numberOf(value);
                // Each half is skipped only while in use: the spin box while it has focus, the
                // slider while it is dragged.
                if (!spin->hasFocus()) {
                    const QSignalBlocker block(spin);
                    spin->setValue(number);
                }
                if (!slider->isSliderDown()) {
                    const QSignalBlocker block(slider);
                    slider->setValue(int(std::lround(number / step)));
                }
            }};
}

Editor colourEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* button = new QPushButton;
    button->setFixedSize(64, 24);
    button->setIconSize(QSize(44, 16));
    // Holds the colour on show. The dialog starts from it and setValue passes it to parseColour,
    // so changes go through `show`, which keeps cell, icon and tooltip in step.
    auto cell = std::make_shared<QColor>(parseColour(entry.defaultValue.get().is_string()
                                                         ? entry.defaultValue.get().get<std::string>()
                                                         : std::string(),
                                                     QColor(Qt::black)));
    const auto show = [button, cell](const QColor& colour) {
        *cell = colour;
        button->setIcon(colourSwatch(colour));
        button->setToolTip(colourText(colour));
    };
    const std::string key = entry.key;
    const QString title = entry.label;
    QObject::connect(button, &QPushButton::clicked, button, [state, key, title, button, cell, show] {
        const QColor picked =
            QColorDialog::getColor(*cell, button->window(), title, QColorDialog::ShowAlphaChannel);
        // A cancelled dialog returns an invalid colour, and nothing changes.
        if (!picked.isValid())
            return;
        show(picked);
        state->commit(key, Json(colourText(picked).toStdString()));
    });
    return {new QLabel(entry.label), button, [cell, show](const Json& value) {
                show(parseColour(value.is_string() ? value.get<std::string>() : std::string(), *cell));
            }};
}

Editor textEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    const std::string key = entry.key;
    // Without options this is a plain line edit; with them, a combo box that offers them but still
    // takes free text.
    if (entry.options.isEmpty()) {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(entry.placeholder);
        // textEdited reports each keystroke of the user, but not setText.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [state, key](const QString& text) { state->commit(key, Json(text.toStdString())); });
        return {new QLabel(entry.label), edit, [edit](const Json& value) {
                    if (edit->hasFocus())
                        return;
                    const QString text = textOf(value);
                    // setText moves the cursor to the end and clears the undo history, so equal
                    // text is left as it is.
                    if (text == edit->text())
                        return;
                    const QSignalBlocker block(edit);
                    edit->setText(text);
                }};
    }
    auto* combo = new QComboBox;
    combo->setEditable(true);
    // Done before the connect below: the first item added to an empty combo also becomes its edit
    // text, which would be committed.
    combo->addItems(entry.options);
    if (!entry.placeholder.isEmpty())
        combo->lineEdit()->setPlaceholderText(entry.placeholder);
    QObject::connect(combo, &QComboBox::editTextChanged, combo,
                     [state, key](const QString& text) { state->commit(key, Json(text.toStdString())); });
    return {new QLabel(entry.label), combo, [combo](const Json& value) {
                if (combo->lineEdit()->hasFocus())
                    return;
                // Needed here because editTextChanged, unlike textEdited, also fires for text set
                // by code.
                const QSignalBlocker block(combo);
                combo->setEditText(textOf(value));
            }};
}

Editor multiLineEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* edit = new QPlainTextEdit;
    edit->setFixedHeight(64);
    edit->setPlaceholderText(entry.placeholder);
    const std::string key = entry.key;
    // textChanged carries no text, so the handler reads it from the widget. It fires for
    // setPlainText too, hence the blocker below.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [state, key, edit] { state->commit(key, Json(edit->toPlainText().toStdString())); });
    return {new QLabel(entry.label), edit, [edit](const Json& value) {
                if (edit->hasFocus())
                    return;
                const QString text = textOf(value);
                if (text == edit->toPlainText())
                    return;
                const QSignalBlocker block(edit);
                edit->setPlainText(text);
            }};
}

Editor fontEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* combo = new QFontComboBox;
    combo->setMaximumWidth(220);
    const std::string key = entry.key;
    // Only the family name is stored; size and style are dropped.
    QObject::connect(combo, &QFontComboBox::currentFontChanged, combo,
                     [state, key](const QFont& font) { state->commit(key, Json(font.family().toStdString())); });
    return {new QLabel(entry.label), combo, [combo](const Json& value) {
                const QString family = value.is_string() ? textOf(value) : QStringLiteral("Arial");
                const QSignalBlocker block(combo);
                combo->setCurrentFont(QFont(family));
            }};
}

Editor imageEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(entry.placeholder.isEmpty() ? QStringLiteral("None") : entry.placeholder);
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setFixedWidth(30);
    auto* clear = new QPushButton(QStringLiteral("X"));
    clear->setFixedWidth(26);
    clear->setToolTip(QStringLiteral("Clear"));
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    layout->addWidget(clear);
    const std::string key = entry.key;
    // Fires on Enter or loss of focus, so a typed path is reported whole, not key by key. It can
    // fire with nothing changed; commit drops that.
    QObject::connect(edit, &QLineEdit::editingFinished, edit,
                     [state, key, edit] { state->commit(key, Json(edit->text().trimmed().toStdString())); });
    QObject::connect(browse, &QPushButton::clicked, browse, [state, key, edit, browse] {
        const QString path = QFileDialog::getOpenFileName(
            browse->window(), QStringLiteral("Select Image"), edit->text(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.svg *.tif *.tiff);;All Files (*)"));
        // Empty means the dialog was cancelled: the old path stays.
        if (path.isEmpty())
            return;
        // setText does not emit editingFinished, so this handler and the one for `clear` commit on
        // their own.
        edit->setText(path);
        state->commit(key, Json(path.toStdString()));
    });
    QObject::connect(clear, &QPushButton::clicked, clear, [state, key, edit] {
        edit->clear();
        state->commit(key, Json(std::string()));
    });
    return {new QLabel(entry.label), row, [edit](const Json& value) {
                if (edit->hasFocus())
                    return;
                const QSignalBlocker block(edit);
                edit->setText(textOf(value));
            }};
}

Editor timeEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* edit = new QTimeEdit;
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    edit->setMaximumWidth(120);
    const std::string key = entry.key;
    // A Duration is stored as whole seconds, 01:02:03 as 3723; a Time is stored as the text
    // "HH:mm:ss".
    if (entry.kind == FieldKind::Duration) {
        QObject::connect(edit, &QTimeEdit::timeChanged, edit, [state, key](QTime time) {
            state->commit(key, Json(std::int64_t(time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0)));
        });
        return {new QLabel(entry.label), edit, [edit](const Json& value) {
                    if (edit->hasFocus())
                        return;
                    // addSecs wraps at midnight, so 86400 would show as 00:00:00; the clamp holds
                    // it at 23:59:59. The cast cuts fractions: 90.9 shows as 00:01:30.
                    const double seconds = std::clamp(numberOf(value), 0.0, 86399.0);
                    const QSignalBlocker block(edit);
                    edit->setTime(QTime(0, 0).addSecs(int(seconds)));
                }};
    }
    QObject::connect(edit, &QTimeEdit::timeChanged, edit, [state, key](QTime time) {
        state->commit(key, Json(time.toString(QStringLiteral("HH:mm:ss")).toStdString()));
    });
    return {new QLabel(entry.label), edit, [edit](const Json& value) {
                if (edit->hasFocus())
                    return;
                const QTime time = QTime::fromString(textOf(value), QStringLiteral("HH:mm:ss"));
                const QSignalBlocker block(edit);
                // Text that does not parse shows as midnight.
                edit->setTime(time.isValid() ? time : QTime(0, 0));
            }};
}

Editor dateTimeEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    auto* edit = new QDateTimeEdit;
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setCalendarPopup(true);
    edit->setMaximumWidth(180);
    const std::string key = entry.key;
    // The text has a T and no time zone; Qt::ISODate below reads such text back as local time.
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [state, key](const QDateTime& when) {
        state->commit(key, Json(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString()));
    });
    return {new QLabel(entry.label), edit, [edit](const Json& value) {
                if (edit->hasFocus())
                    return;
                const QDateTime when = QDateTime::fromString(textOf(value), Qt::ISODate);
                const QSignalBlocker block(edit);
                // An empty or unreadable value shows the present moment. The blocker keeps that
                // from being stored as if the user had picked it.
                edit->setDateTime(when.isValid() ? when : QDateTime::currentDateTime());
            }};
}

using EditorMaker = Editor (*)(const Field&, const std::shared_ptr<FormState>&);

// By kind, in the order of FieldKind.
constexpr EditorMaker kEditorMakers[] = {
    choiceEditor,    // Choice
    toggleEditor,    // Toggle
    numberEditor,    // Integer
    numberEditor,    // Number
    sliderEditor,    // Slider
    colourEditor,    // Colour
    textEditor,      // Text
    multiLineEditor, // MultiLine
    fontEditor,      // Font
    imageEditor,     // Image
    timeEditor,      // Time
    timeEditor,      // Duration
    dateTimeEditor,  // DateTime
};

Editor makeEditor(const Field& entry, const std::shared_ptr<FormState>& state)
{
    // The kind is the index into the table, so a new FieldKind needs its entry at the same
    // position. A negative kind wraps to a huge index and also ends up as text.
    const auto index = std::size_t(entry.kind);
    // A kind outside the list (a hand-made field) edits as text.
    return index < std::size(kEditorMakers) ? kEditorMakers[index](entry, state) : textEditor(entry, state);
}

}  // namespace

DynCombo::~DynCombo() { beforePopup = nullptr; }

void DynCombo::showPopup()
{
    // Runs before the base class opens the list, so the popup already holds the refilled items.
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

QString colourText(const QColor& colour)
{
    // Opaque red gives "#FF0000", red with alpha 128 gives "#80FF0000".
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toUpper();
}

QIcon colourSwatch(const QColor& colour)
{
    QPixmap pixmap(44, 16);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const QColor square(QStringLiteral("#D0D0D0"));
    for (int y = 0, row = 0; y < 16; y += 4, ++row) {
        // Odd rows start 4 pixels in, which staggers the squares; a translucent colour lets them
        // show through.
        for (int x = row % 2 ? 4 : 0; x < 44; x += 8)
            painter.fillRect(x, y, 4, 4, square);
    }
    painter.fillRect(QRect(0, 0, 44, 16), colour);
    painter.setPen(QColor(QStringLiteral("#707070")));
    // A one-pixel pen covers one pixel more than the rectangle's width and height, so 43 x 15
    // outlines the full 44 x 16.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(43, 15)).adjusted(0, 0, -1, -1));
    painter.end();
    return QIcon(pixmap);
}

Form buildForm(const Schema& schema, const Json& values,
               std::function<void(const std::string& key, const Json& value)> onChange, QWidget* side)
{
    auto* root = new QWidget;
    root->setProperty("light", true);
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    auto state = std::make_shared<FormState>();
    // Copied before any editor is made, since editors keep references to these fields; the
    // caller's schema may then go away.
    state->schema = schema;
    state->values = parseParams(state->schema, values);
    state->onChange = std::move(onChange);

    // Groups come in order of first mention and their fields need not be adjacent: A, B, A gives
    // box A with two rows, then box B.
    QStringList groups;
    for (const Field& entry : state->schema) {
        if (!groups.contains(entry.group))
            groups.append(entry.group);
    }
    int lastRow = 0;
    if (side)
        grid->addWidget(side, 0, 1, Qt::AlignTop);
    int place = 0;
    for (const QString& group : groups) {
        auto* box = new QGroupBox(group);
        auto* rows = new QGridLayout(box);
        rows->setContentsMargins(10, 8, 10, 8);
        rows->setHorizontalSpacing(8);
        rows->setVerticalSpacing(5);
        rows->setColumnMinimumWidth(0, 96);
        rows->setColumnStretch(1, 1);
        int row = 0;
        for (const Field& entry : state->schema) {
            if (entry.group != group)
                continue;
            Editor editor = makeEditor(entry, state);
            if (editor.label) {
                rows->addWidget(editor.label, row, 0);
                rows->addWidget(editor.widget, row, 1);
            } else {
                rows->addWidget(editor.widget, row, 0, 1, 2);
            }
            ++row;
            // operator[] adds a null for an absent key, so the editor still gets a value to show.
            Json& value = state->values[entry.key];
            editor.setValue(value);
            state->editors.emplace_back(&entry, std::move(editor));
        }
        // Places count cells left to right, two to a row, and `side` holds place 1. Three groups
        // then land in (0,0), (1,0) and (1,1); without `side`, in (0,0), (0,1) and (1,0).
        if (side && place == 1)
            place = 2;
        grid->addWidget(box, place / 2, place % 2, Qt::AlignTop);
        lastRow = std::max(lastRow, place / 2);
        ++place;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The empty row below the boxes takes the spare height, which keeps them at the top.
    grid->setRowStretch(lastRow + 1, 1);
    state->applyVisibility();

    Form form;
    form.widget = root;
    form.setValues = [state](const Json& given) {
        // `given` is not merged with the current values: parseParams sees only the schema and
        // `given`.
        const Params normal = parseParams(state->schema, given);
        for (auto& [entry, editor] : state->editors) {
            const auto it = normal.find(entry->key);
            if (it == normal.end())
                continue;
            Json& stored = state->values[entry->key];
            // Equal values are skipped, so loading a full set disturbs only the editors whose
            // value differs.
            if (stored == *it)
                continue;
            stored = *it;
            editor.setValue(stored);
        }
        // This path bypasses commit, and with it onChange, so the visibility rules have to be
        // applied here.
        state->applyVisibility();
    };
    return form;
}

}  // namespace kvn::gen
