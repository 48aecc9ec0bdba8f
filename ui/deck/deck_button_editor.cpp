// The Button Deck's button editor: a private copy of one button with a live
// preview, its actions table and lights, tried out with Test and written
// with Apply or OK. At most one is open.
#include "ui/deck/deck_button_editor.h"

#include "app/function_catalog.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "remote/deck/deck.h"
#include "ui/deck/deck_painter.h"
#include "ui/deck/deck_ui.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace kvn {
namespace {

// Shared by the toasts of test() and apply().
constexpr int kEditorToastMs = 2500;
// One hour: 60 * 60 * 1000 ms. It is both the top of the delay spin box and the limit a stored
// delay is clamped to.
constexpr int kMaxDelayMs = 3600000;
constexpr const char* kHeadingStyle = "font-weight:600;color:#fff;margin-top:6px;";
// String literals live as long as the program, so the click handlers in buildColourRow() can keep
// the bare pointers.
constexpr const char* kSwatches[] = {"#293038", "#1A3C75", "#0A4F8F", "#006400",
                                     "#8B0000", "#B35C00", "#5A3E8A", "#404B56"};

// Gives "#rrggbb" in lower case and drops any alpha.
QString hexOf(const QColor& colour) { return colour.name(QColor::HexRgb).toLower(); }

// Paints its own copy of a button, so edits can be shown before anything reaches the deck. The
// deck is held by reference because the label text is asked from it at every paint; it must
// outlive this widget.
class Preview : public QWidget {
public:
    Preview(const Deck& deck, QWidget* parent) : QWidget(parent), deck_(deck) { setFixedSize(132, 84); }
    ~Preview() override = default;

    void setButton(const DeckButton& button)
    {
        button_ = button;
        update();
    }
    // Gives write access to the copy for small changes. Unlike setButton() it schedules no
    // repaint, so the caller must call update() afterwards.
    DeckButton& button() { return button_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x10, 0x13, 0x17));
        // The 6 pixel margin leaves 120 by 72 of the 132 by 84 widget for the button.
        paintDeckButton(painter, QRectF(rect()).adjusted(6, 6, -6, -6), button_, deck_.labelText(button_), 0, false,
                        false, false, 0, false);
    }

private:
    const Deck& deck_;
    DeckButton button_;
};

// One row of the actions table as its widgets hold it.
struct ActionRow {
    // The table owns all four widgets once they are set as cell widgets. These pointers are
    // therefore good only until the table's rows are removed.
    QComboBox* function = nullptr;
    QComboBox* input = nullptr;
    QLineEdit* value = nullptr;
    QSpinBox* delay = nullptr;
};

QStringList sortedFunctionNames()
{
    // The names are copied and sorted without regard to case, so the order of the catalogue itself
    // does not matter and stays as it is.
    QStringList names;
    for (const FunctionInfo& info : functionCatalog())
        names << QString::fromStdString(info.name);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Sets a combo made by makeInputCombo to a reference as it would show it.
void showReference(QComboBox* combo, const Store* store, const std::string& reference)
{
    QString text = QString::fromStdString(reference);
    // Only a reference that is exactly an input's number gets the long form: "3" becomes "3 -
    // Camera" if input 3 has that title. A reference that finds its input in another way, or finds
    // none, is shown as it stands, so that inputFromCombo() gives the same reference back instead
    // of turning it into a number.
    if (store)
        if (const InputState* input = store->findInput(reference); input && std::to_string(input->number) == reference)
            text = QStringLiteral("%1 - %2").arg(input->number).arg(QString::fromStdString(input->title));
    combo->setEditText(text);
}

// The widgets hold the edited state: load() spreads a button over them and reading() collects a
// new one from them. The deck's button is written in apply() alone, so closing by Cancel needs no
// undo. The deck must outlive the window.
class ButtonEditor : public Window {
public:
    ButtonEditor(Deck& deck, int page, int index, QWidget* parent);

    int page() const { return page_; }
    int index() const { return index_; }

private:
    QWidget* buildLabelRow();
    QWidget* buildColourRow();
    QWidget* buildActions();
    QWidget* buildLights();
    QPushButton* addColourButton(QHBoxLayout* row, const QString& colour, bool lit);
    void pickColour(QPushButton* button, bool lit);
    void fillRows(const std::vector<DeckAction>& actions, int select);
    std::vector<DeckAction> rowsAsTyped() const;
    void moveRow(int by);
    void updateStateInput();
    void load(const DeckButton& button);
    DeckButton reading() const;
    void refreshPreview();
    void test();
    bool apply();

    Deck& deck_;
    // Both positions count from 0; the window title adds 1 to each.
    const int page_;
    const int index_;
    // The stored button as it was when the editor opened or after the last successful apply(). It
    // is the yardstick by which apply() tells whether the position still holds the same button.
    DeckButton original_;
    const QStringList functionNames_;
    Preview* preview_ = nullptr;
    QPlainTextEdit* label_ = nullptr;
    QPushButton* bg_ = nullptr;
    QPushButton* fg_ = nullptr;
    QPushButton* lit_ = nullptr;
    QSpinBox* font_ = nullptr;
    QTableWidget* table_ = nullptr;
    // Entry i belongs to table row i. fillRows() rebuilds both together, and rowsAsTyped() reads
    // the table through this list.
    std::vector<ActionRow> rows_;
    QComboBox* tally_ = nullptr;
    QComboBox* state_ = nullptr;
    QComboBox* stateInput_ = nullptr;
};

// The QPointer turns null by itself when the editor is deleted, whoever deletes it, so callers
// test it instead of tracking the window's lifetime.
QPointer<ButtonEditor>& openEditor()
{
    static QPointer<ButtonEditor> editor;
    return editor;
}

// The position must hold a button: the initialiser of original_ dereferences it unchecked.
// openDeckButtonEditor() tests this first.
ButtonEditor::ButtonEditor(Deck& deck, int page, int index, QWidget* parent)
    : Window(QStringLiteral("Deck Button — Page %1, Button %2").arg(page + 1).arg(index + 1), 640, 0, parent, true),
      deck_(deck), page_(page), index_(index), original_(*deck.button(page, index)),
      functionNames_(sortedFunctionNames())
{
    bodyLayout->addWidget(buildLabelRow());
    bodyLayout->addWidget(buildColourRow());
    bodyLayout->addWidget(buildActions());
    bodyLayout->addWidget(buildLights());
    auto* note = new QLabel(
        QStringLiteral("Tally: red = input on Program, green border = in Preview. Lit: brighter colour + amber border."),
        body);
    note->setStyleSheet(QStringLiteral("color:#8C949C;"));
    bodyLayout->addWidget(note);
    bodyLayout->addStretch(1);

    QPushButton* testButton = addButton(QStringLiteral("Test"), false, true);
    testButton->setToolTip(QStringLiteral("Run these actions now (without saving)"));
    QPushButton* clear = addButton(QStringLiteral("Clear"), false, true);
    QPushButton* ok = addButton(QStringLiteral("OK"), true, false);
    QPushButton* applyButton = addButton(QStringLiteral("Apply"), false, false);
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), false, false);
    connect(testButton, &QPushButton::clicked, this, [this] { test(); });
    // Puts a default button into the widgets only. The deck keeps the old one until Apply or OK,
    // and Cancel still gets it back.
    connect(clear, &QPushButton::clicked, this, [this] { load(DeckButton{}); });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // A refused apply() leaves the window open, so what was typed is not lost.
        if (apply())
            close();
    });
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    // Needs every widget from the build methods, the preview included, since load() ends by
    // refreshing it. The signals below are connected afterwards, so this first fill does not set
    // them off.
    load(original_);
    connect(label_, &QPlainTextEdit::textChanged, this, [this] { refreshPreview(); });
    connect(font_, &QSpinBox::valueChanged, this, [this] { refreshPreview(); });
    connect(tally_, &QComboBox::editTextChanged, this, [this] { refreshPreview(); });
    connect(state_, &QComboBox::currentIndexChanged, this, [this] { updateStateInput(); });
    const QSize hint = minimumSizeHint();
    // At least 660 by 520, and larger if the contents' minimum size asks for it.
    resize(std::max(hint.width(), 660), std::max(hint.height(), 520));
}

QWidget* ButtonEditor::buildLabelRow()
{
    auto* rowWidget = new QWidget(body);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(
        new QLabel(QStringLiteral("Label  (several lines allowed; {title} / {number} = the tally input)"), rowWidget));
    label_ = new QPlainTextEdit(rowWidget);
    label_->setFixedHeight(56);
    column->addWidget(label_);
    row->addLayout(column, 1);
    preview_ = new Preview(deck_, rowWidget);
    preview_->setObjectName(QStringLiteral("deckPreview"));
    row->addWidget(preview_, 0, Qt::AlignBottom);
    return rowWidget;
}

QPushButton* ButtonEditor::addColourButton(QHBoxLayout* row, const QString& colour, bool lit)
{
    QPushButton* button = makeColourButton(colour, row->parentWidget());
    setColourButton(button, colour);
    // The button and the flag are captured by value, as this handler runs long after the method
    // has returned. The flag decides what cancelling the colour dialog means in pickColour().
    connect(button, &QPushButton::clicked, this, [this, button, lit] { pickColour(button, lit); });
    row->addWidget(button);
    return button;
}

QWidget* ButtonEditor::buildColourRow()
{
    auto* rowWidget = new QWidget(body);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Background"), rowWidget));
    bg_ = addColourButton(row, QString::fromStdString(std::string(kDeckButtonBg)), false);
    for (const char* swatch : kSwatches) {
        auto* button = new QPushButton(rowWidget);
        button->setFixedSize(16, 16);
        button->setToolTip(QString::fromLatin1(swatch));
        button->setStyleSheet(
            QStringLiteral("QPushButton{background:%1;border:1px solid #555;}").arg(QString::fromLatin1(swatch)));
        // Two places change together: the property on bg_, which reading() takes the colour from,
        // and the preview's copy. Setting just the preview would show a colour that Apply does not
        // write.
        connect(button, &QPushButton::clicked, this, [this, swatch] {
            setColourButton(bg_, QString::fromLatin1(swatch));
            preview_->button().bg = swatch;
            preview_->update();
        });
        row->addWidget(button);
    }
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Text"), rowWidget));
    fg_ = addColourButton(row, QString::fromStdString(std::string(kDeckButtonFg)), false);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Lit"), rowWidget));
    // The empty colour stands for Auto and is kept as an empty string all the way into the button.
    lit_ = addColourButton(row, QString(), true);
    lit_->setToolTip(QStringLiteral("Background while the state link is on (Cancel in the colour dialog = Auto)"));
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Font"), rowWidget));
    font_ = new QSpinBox(rowWidget);
    // The special text replaces the lowest value, so "Auto" is a font size of 0, in the widget as
    // in the button.
    font_->setRange(0, 72);
    font_->setSpecialValueText(QStringLiteral("Auto"));
    font_->setFixedWidth(64);
    row->addWidget(font_);
    row->addStretch(1);
    return rowWidget;
}

void ButtonEditor::pickColour(QPushButton* button, bool lit)
{
    const QString current = button->property("colour").toString();
    // Auto has no colour of its own to start from, so the dialog opens on a dark amber.
    const QColor start = current.isEmpty() ? QColor(0xB8, 0x86, 0x0B) : QColor(current);
    const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("Colour"));
    // A cancelled dialog returns an invalid colour. For background and text that means no change;
    // for the lit colour it goes on and stores the empty string, which is Auto.
    if (!chosen.isValid() && !lit)
        return;
    setColourButton(button, chosen.isValid() ? hexOf(chosen) : QString());
    refreshPreview();
}

QWidget* ButtonEditor::buildActions()
{
    auto* box = new QWidget(body);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Actions  (run in order; Delay waits before that action)"), box);
    heading->setStyleSheet(QString::fromLatin1(kHeadingStyle));
    column->addWidget(heading);
    table_ = new QTableWidget(0, 4, box);
    table_->setObjectName(QStringLiteral("deckActions"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Function"), QStringLiteral("Input"), QStringLiteral("Value"), QStringLiteral("Delay (ms)")});
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(26);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setFixedHeight(150);
    QHeaderView* header = table_->horizontalHeader();
    // The Value column takes the width the three fixed columns leave.
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->setColumnWidth(0, 190);
    table_->setColumnWidth(1, 150);
    table_->setColumnWidth(3, 86);
    column->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* add = new Btn(QStringLiteral("Add Action"), QString(), box);
    auto* remove = new Btn(QStringLiteral("Remove"), QString(), box);
    auto* up = new Btn(QStringLiteral("Up"), QString(), box);
    auto* down = new Btn(QStringLiteral("Down"), QString(), box);
    for (Btn* button : {add, remove, up, down})
        buttons->addWidget(button);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        // Each of the row buttons works the same way: read all rows into a list, change the list,
        // rebuild the table from it. The typed text must be read first, because the rebuild
        // discards the widgets that hold it.
        std::vector<DeckAction> actions = rowsAsTyped();
        actions.push_back({});
        fillRows(actions, int(actions.size()) - 1);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = table_->currentRow();
        std::vector<DeckAction> actions = rowsAsTyped();
        if (row < 0 || row >= int(actions.size()))
            return;
        actions.erase(actions.begin() + row);
        // The selection stays at the same position or falls back to the new last row. Removing row
        // 2 of rows 0 to 2 selects min(2, 1) = 1; removing the last remaining row gives -1, which
        // selects nothing.
        fillRows(actions, std::min(row, int(actions.size()) - 1));
    });
    connect(up, &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveRow(1); });
    return box;
}

// Rebuilds the table from a list of actions and selects one row; a `select` outside the rows, such
// as the -1 from load(), leaves none selected.
void ButtonEditor::fillRows(const std::vector<DeckAction>& actions, int select)
{
    // Removing the rows makes the table dispose of their cell widgets, so the pointers in rows_
    // must go at the same time.
    table_->setRowCount(0);
    rows_.clear();
    const Store* store = deck_.store();
    for (const DeckAction& action : actions) {
        const int r = table_->rowCount();
        table_->insertRow(r);
        ActionRow row;
        row.function = new QComboBox(table_);
        // Must come before setCompleter(), which has no effect on a combo box without a line edit.
        row.function->setEditable(true);
        row.function->addItems(functionNames_);
        row.function->setInsertPolicy(QComboBox::NoInsert);
        auto* completer = new QCompleter(functionNames_, row.function);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // Matches anywhere in the name, so a word from the middle of a function name finds it too.
        completer->setFilterMode(Qt::MatchContains);
        row.function->setCompleter(completer);
        // Adding items to an empty combo box makes the first one current. Setting the text
        // afterwards keeps a new action blank, and also shows a name that is not in the catalogue
        // unchanged.
        row.function->setEditText(QString::fromStdString(action.function));
        row.input = makeInputCombo(store, action.input, table_);
        row.value = new QLineEdit(QString::fromStdString(action.value), table_);
        row.delay = new QSpinBox(table_);
        // The range has to be set before the value: a spin box starts with a maximum of 99 and
        // would cut a longer delay down to that.
        row.delay->setRange(0, kMaxDelayMs);
        row.delay->setSingleStep(100);
        row.delay->setValue(std::clamp(action.delay, 0, kMaxDelayMs));
        table_->setCellWidget(r, 0, row.function);
        table_->setCellWidget(r, 1, row.input);
        table_->setCellWidget(r, 2, row.value);
        table_->setCellWidget(r, 3, row.delay);
        rows_.push_back(row);
    }
    if (select >= 0 && select < table_->rowCount())
        table_->selectRow(select);
}

// Returns one action for every table row, blank functions included, so an index into the result is
// also a row number. The row buttons rely on this; reading() is where blank rows are dropped.
std::vector<DeckAction> ButtonEditor::rowsAsTyped() const
{
    std::vector<DeckAction> actions;
    for (const ActionRow& row : rows_)
        actions.push_back({.function = row.function->currentText().toStdString(),
                           .input = inputFromCombo(row.input->currentText()),
                           .value = row.value->text().toStdString(),
                           .delay = row.delay->value()});
    return actions;
}

void ButtonEditor::moveRow(int by)
{
    const int row = table_->currentRow();
    std::vector<DeckAction> actions = rowsAsTyped();
    const int other = row + by;
    // Row -1 means no current row and needs its own test, as moving it down would give the valid
    // position 0. The other two tests stop the first row from going up and the last from going
    // down.
    if (row < 0 || other < 0 || other >= int(actions.size()))
        return;
    std::swap(actions[std::size_t(row)], actions[std::size_t(other)]);
    // Selecting the new position lets repeated clicks carry the same action further.
    fillRows(actions, other);
}

QWidget* ButtonEditor::buildLights()
{
    auto* box = new QWidget(body);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Lights"), box);
    heading->setStyleSheet(QString::fromLatin1(kHeadingStyle));
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const Store* store = deck_.store();
    row->addWidget(new QLabel(QStringLiteral("Tally Input"), box));
    // Starts blank; load() fills in the button's own reference, as it does for stateInput_.
    tally_ = makeInputCombo(store, {}, box);
    tally_->setMinimumWidth(170);
    row->addWidget(tally_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Light with"), box));
    state_ = new QComboBox(box);
    // The visible text is for the user; the value is stored as item data, and that is what load()
    // searches for and reading() returns.
    for (const auto& [value, text] : deckStates())
        state_->addItem(QString::fromStdString(text), QString::fromStdString(value));
    row->addWidget(state_);
    stateInput_ = makeInputCombo(store, {}, box);
    stateInput_->setMinimumWidth(150);
    row->addWidget(stateInput_);
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

void ButtonEditor::updateStateInput()
{
    const QString value = state_->currentData().toString();
    const bool overlay = value.startsWith(QLatin1String("Overlay"));
    // The input box is open only for states whose value begins with "Overlay" or "Input".
    // Disabling it does not clear its text, so switching to another state and back keeps the
    // entry.
    stateInput_->setEnabled(overlay || value.startsWith(QLatin1String("Input")));
    stateInput_->setToolTip(overlay ? QStringLiteral("Only light for this input (empty = any)")
                                    : QStringLiteral("Input (empty = the tally input)"));
}

// Spreads a button over all widgets, replacing what was typed. Used for the first fill and for
// Clear.
void ButtonEditor::load(const DeckButton& button)
{
    // The label, font and tally widgets each refresh the preview when they change. Their signals
    // are held back because reading() would then collect a mix of the old and the new button; the
    // single refresh at the end sees them all filled.
    const QSignalBlocker blocker(label_);
    label_->setPlainText(QString::fromStdString(button.label));
    const QColor bg(QString::fromStdString(button.bg));
    // Colours are normalised on the way in: "red" becomes "#ff0000". A background or text colour
    // that cannot be parsed is replaced by a default, while a lit colour that cannot becomes Auto.
    setColourButton(bg_, bg.isValid() ? hexOf(bg) : QString::fromStdString(std::string(kDeckButtonBg)).toLower());
    const QColor fg(QString::fromStdString(button.fg));
    setColourButton(fg_, fg.isValid() ? hexOf(fg) : QStringLiteral("#ffffff"));
    const QColor lit(QString::fromStdString(button.lit));
    setColourButton(lit_, lit.isValid() ? hexOf(lit) : QString());
    {
        const QSignalBlocker fontBlocker(font_);
        font_->setValue(std::clamp(button.fontSize, 0, 72));
    }
    fillRows(button.actions, -1);
    {
        const QSignalBlocker tallyBlocker(tally_);
        showReference(tally_, deck_.store(), button.tally);
    }
    showReference(stateInput_, deck_.store(), button.stateInput);
    // A state that is not in the list falls back to the first entry.
    int stateIndex = 0;
    for (int i = 0; i < state_->count(); ++i)
        if (state_->itemData(i).toString().toStdString() == button.state)
            stateIndex = i;
    state_->setCurrentIndex(stateIndex);
    // Called directly because setCurrentIndex() emits nothing when the index stays the same, and
    // on the first load the signal is not connected yet.
    updateStateInput();
    refreshPreview();
}

// Builds a button afresh from the widgets and touches neither the deck nor original_, so the
// preview, test() and apply() all work from the same reading.
DeckButton ButtonEditor::reading() const
{
    DeckButton button;
    button.label = label_->toPlainText().toStdString();
    button.bg = bg_->property("colour").toString().toStdString();
    button.fg = fg_->property("colour").toString().toStdString();
    button.lit = lit_->property("colour").toString().toStdString();
    button.fontSize = font_->value();
    for (DeckAction action : rowsAsTyped()) {
        action.function = std::string(trimmed(action.function));
        // Rows without a function are left out here, though they stay in the table for the user to
        // fill in. Function names lose surrounding spaces; the value text keeps its own.
        if (!action.function.empty())
            button.actions.push_back(std::move(action));
    }
    button.tally = inputFromCombo(tally_->currentText());
    button.state = state_->currentData().toString().toStdString();
    button.stateInput = inputFromCombo(stateInput_->currentText());
    return button;
}

void ButtonEditor::refreshPreview() { preview_->setButton(reading()); }

void ButtonEditor::test()
{
    std::vector<std::string> errors;
    // Runs what the widgets hold now, not the stored button, and commits nothing.
    deck_.runActions(reading().actions, 0, label_->toPlainText(), &errors, false);
    if (errors.empty())
        return;
    QString text = QString::fromStdString(errors.front());
    // The toast has room for one message: with three errors it shows the first and " (+2 more)".
    if (errors.size() > 1)
        text += QStringLiteral(" (+%1 more)").arg(errors.size() - 1);
    showToast(text, kEditorToastMs);
}

// The button must still be the one the editor was opened on: after a page
// move or a swap another button stands at the position, which Apply must
// not overwrite.
bool ButtonEditor::apply()
{
    DeckButton* target = deck_.button(page_, index_);
    // Compares the whole button, so any change made to it elsewhere since the last load or apply
    // also refuses the write.
    if (!target || !(*target == original_)) {
        showToast(QStringLiteral("This button no longer exists"), kEditorToastMs);
        return false;
    }
    *target = reading();
    deck_.commit();
    // Looked up again after commit() so that original_ matches what the deck really holds. Without
    // this the next Apply would compare with the old button and be refused.
    if (const DeckButton* stored = deck_.button(page_, index_))
        original_ = *stored;
    return true;
}

}  // namespace

// Sets the size and the "colour" property only; the look comes from setColourButton(). Text that
// is not a colour is stored as the empty string.
QPushButton* makeColourButton(const QString& colour, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(46, 22);
    const QColor parsed(colour);
    button->setProperty("colour", parsed.isValid() ? hexOf(parsed) : QString());
    return button;
}

// The property is the value that reading() and pickColour() use; style and text merely show it. An
// empty colour is drawn grey with the word "Auto", but the property stays empty, so the grey is
// never stored.
void setColourButton(QPushButton* button, const QString& colour)
{
    button->setProperty("colour", colour);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid #7A7A7A;}")
                              .arg(colour.isEmpty() ? QStringLiteral("#3A3F44") : colour));
    button->setText(colour.isEmpty() ? QStringLiteral("Auto") : QString());
}

// The list is a snapshot of the store's inputs at the time of the call. Without a store it has
// just the blank entry, and a reference can still be typed in.
QComboBox* makeInputCombo(const Store* store, const std::string& reference, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The blank first entry lets the user pick "no input" from the list.
    combo->addItem(QString());
    if (store)
        for (const InputState& input : store->state.inputs)
            combo->addItem(QStringLiteral("%1 - %2").arg(input.number).arg(QString::fromStdString(input.title)));
    showReference(combo, store, reference);
    return combo;
}

// The inverse of showReference(): "12 - Camera" gives "12". Anything else, such as a plain "12" or
// a title, is returned trimmed.
std::string inputFromCombo(const QString& text)
{
    const std::string typed = text.toStdString();
    std::size_t digits = 0;
    // The cast is needed because isdigit() is undefined for negative values, which the bytes of
    // non-ASCII titles can be where char is signed.
    while (digits < typed.size() && std::isdigit(static_cast<unsigned char>(typed[digits])))
        ++digits;
    // For text that is all digits, `digits` equals the length. compare() accepts that position and
    // sees an empty string, so the test simply fails.
    if (digits > 0 && typed.compare(digits, 3, " - ") == 0)
        return typed.substr(0, digits);
    return std::string(trimmed(typed));
}

// Null while no editor exists.
QWidget* deckButtonEditor() { return openEditor(); }

void openDeckButtonEditor(Deck& deck, int page, int index)
{
    // The earlier editor goes first, along with any edits not applied, even if the new position
    // turns out to hold no button. Deleting it at once also clears the shared pointer before the
    // next editor is stored.
    if (ButtonEditor* open = openEditor()) {
        open->close();
        delete open;
    }
    if (!deck.button(page, index))
        return;
    QWidget* parent = deckWindow() ? deckWindow() : mainWindow();
    auto* editor = new ButtonEditor(deck, page, index, parent);
    openEditor() = editor;
    editor->show();
    editor->raise();
    editor->activateWindow();
}

}  // namespace kvn
