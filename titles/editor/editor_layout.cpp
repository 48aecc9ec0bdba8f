// The Title Editor's layout: the left column of groups, fields, "Update"
// and "Live", the tool bar, and the editing column with its pages, clock
// row and status line; each control connected to the operation it runs.
#include "titles/editor/title_editor.h"

#include "titles/editor/binding_dialog.h"
#include "titles/editor/clock_dialogs.h"
#include "titles/editor/editor_look.h"
#include "titles/tool_widgets.h"
#include "ui/kit/buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvn {

// Fits the columns together: the left column runs the full height, and beside it the tool bar sits
// above the editing and presets columns. The build functions it calls also assign the members that
// later code dereferences, such as fieldList, toolBar, pages and countdownRow, so nothing may use
// those before this has run. User edits leave through handlers that call setValue(), applyDraft()
// or run(). The handlers on signals that a program change also emits check `refreshing` first, so
// that filling a control is not taken for an edit.
void TitleEditor::build()
{
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The left column has a fixed width of 200 and no stretch; the main area, added with stretch
    // 1, takes up every change in window width.
    row->addWidget(buildLeftColumn());
    auto* main = new QWidget(body);
    auto* mainBox = new QVBoxLayout(main);
    mainBox->setContentsMargins(0, 0, 0, 0);
    mainBox->setSpacing(0);
    mainBox->addWidget(buildToolBar());
    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    // Only the editing column has a stretch factor here, so extra width goes to it and not to the
    // presets column.
    work->addWidget(buildEditingColumn(), 1);
    work->addWidget(buildPresetsColumn());
    mainBox->addLayout(work, 1);
    row->addWidget(main, 1);
    bodyLayout->addLayout(row, 1);
}

QWidget* TitleEditor::buildLeftColumn()
{
    auto* left = new QWidget(body);
    left->setObjectName(QStringLiteral("teLeft"));
    left->setFixedWidth(200);
    // The selector names this object, so the border is drawn on the column alone and not on each
    // widget inside it.
    left->setStyleSheet(QStringLiteral("QWidget#teLeft{border-right:1px solid #2E353D;}"));
    auto* box = new QVBoxLayout(left);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(6);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(2);
    for (const titles::EditorGroup& g : titles::kEditorGroups) {
        auto* b = new Btn(QString::fromLatin1(g.caption), {}, left);
        const QString key = QString::fromLatin1(g.type);
        // `key` is copied into the handler, which lives as long as the button. Both members change
        // before refresh(), which therefore runs with the new group and an empty signature.
        connect(b, &QPushButton::clicked, this, [this, key] {
            group = key;
            fieldSignature.clear();
            refresh();
        });
        groups->addWidget(b, 1);
        // Filed under the field type, not the caption: the button reading "Images" is stored with
        // "Image", the same text its click puts into `group`.
        groupButtons.emplace_back(key, b);
    }
    box->addLayout(groups);
    fieldList = new QListWidget(left);
    fieldList->setObjectName(QStringLiteral("teFields"));
    fieldList->setStyleSheet(QString::fromLatin1(titles::kEditorListStyle));
    box->addWidget(fieldList, 1);
    // The signal also comes when code changes the current row, hence the `refreshing` test, and
    // with a null item when no row is current any more. UserRole carries the field's name.
    connect(fieldList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing && item)
            selectField(item->data(Qt::UserRole).toString().toStdString());
    });
    // itemChanged reports a change to any of the item's data, not just its check box. Without the
    // `refreshing` test, filling or relabelling the list would write field visibility back.
    connect(fieldList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing)
            setFieldVisible(item->data(Qt::UserRole).toString().toStdString(), item->checkState() == Qt::Checked);
    });
    updateButton = new Btn(QStringLiteral("Update"), {}, left);
    updateButton->setStyleSheet(QStringLiteral("QPushButton{background:#006400;border-color:#189618;color:#fff;"
                                               "min-height:24px;} QPushButton:disabled{background:#1E3A1E;"
                                               "color:#6C8A6C;}"));
    connect(updateButton, &QPushButton::clicked, this, [this] { applyDraft(); });
    box->addWidget(updateButton);
    liveButton = new QPushButton(QStringLiteral("Live"), left);
    liveButton->setFixedHeight(30);
    // A click leaves the keyboard focus where it is, so the text box keeps its cursor, and a line
    // entry being typed in does not emit editingFinished through losing focus.
    liveButton->setFocusPolicy(Qt::NoFocus);
    liveButton->setToolTip(QStringLiteral("Live: changes are applied immediately (click to toggle)"));
    // Switching on first applies the pending draft, while `live` is still false, and only then
    // flips the flag. Switching off applies nothing.
    connect(liveButton, &QPushButton::clicked, this, [this] {
        if (!live)
            applyDraft();
        live = !live;
        refresh();
    });
    box->addWidget(liveButton);
    return left;
}

// Needs toolBar and toolRow, so it can run only after buildToolBar() has created both. Buttons
// appear in the order of the calls. An empty `action` leaves the click unconnected for the caller
// to wire up. A checkable button has already flipped its checked state when `action` runs.
QToolButton* TitleEditor::addToolButton(const QString& icon, const QString& tip, std::function<void()> action,
                                        bool checkable)
{
    auto* b = new QToolButton(toolBar);
    b->setIcon(titles::toolIcon(icon, QColor("#FFFFFF"), 16));
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(30, 26);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    if (action)
        connect(b, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    toolRow->addWidget(b);
    return b;
}

QWidget* TitleEditor::buildToolBar()
{
    toolBar = new QWidget(body);
    toolBar->setObjectName(QStringLiteral("teBar"));
    toolBar->setFixedHeight(34);
    toolBar->setStyleSheet(QStringLiteral(
        "QWidget#teBar{background:#0A0F14;} QToolButton{background:transparent;border:1px solid transparent;"
        "padding:0;min-height:0;}QToolButton:hover{background:#2F3740;border-color:#3E4854;} "
        "QToolButton:checked{background:#006400;border-color:#189618;}"));
    // Has to exist before the first addToolButton() call, which adds each button to this row.
    toolRow = new QHBoxLayout(toolBar);
    toolRow->setContentsMargins(8, 0, 8, 0);
    toolRow->setSpacing(4);
    addToolButton(QStringLiteral("font"), QStringLiteral("Font"), [this] { fontDlg(); }, false);
    addToolButton(QStringLiteral("smaller"), QStringLiteral("Decrease font size"), [this] { bumpSize(-1); }, false);
    addToolButton(QStringLiteral("bigger"), QStringLiteral("Increase font size"), [this] { bumpSize(1); }, false);
    addToolButton(QStringLiteral("palette"), QStringLiteral("Text colour"), [this] { colourDlg(); }, false);
    // Created without an action because the handler needs the button itself as the menu's anchor,
    // and that pointer exists only once the call has returned.
    QToolButton* clock = addToolButton(QStringLiteral("clock"), QStringLiteral("Insert clock"), {}, false);
    connect(clock, &QToolButton::clicked, this, [this, clock] { showClockMenu(*this, clock); });
    // refresh() stands outside the test, so it runs even with no current field; the click has
    // flipped the checkable button in that case too.
    dataSourceButton = addToolButton(QStringLiteral("database"), QStringLiteral("Data Source"), [this] {
        if (const TitleField* field = currentField())
            dataSourceDialog(this, store, inputKey, field->name);
        refresh();
    }, true);
    // The handler reads `highlighter` when clicked, not here: buildEditingColumn() creates it
    // after the tool bar is built. setChecked() ties the button to `spelling`, whatever state the
    // click left it in.
    spellButton = addToolButton(QStringLiteral("spell"), QStringLiteral("Spelling"), [this] {
        spelling = !spelling;
        spellButton->setChecked(spelling);
        highlighter->enabled = spelling;
        highlighter->rehighlight();
    }, true);
    // No spell checker exists on this system (misspelledRanges is always empty).
    spellButton->setEnabled(false);
    spellButton->setToolTip(
        QStringLiteral("Spell checking uses the macOS spell checker and is not available on this system"));
    toolRow->addStretch(1);
    auto* label = new QLabel(QStringLiteral("Template"), toolBar);
    label->setStyleSheet(QStringLiteral("color:#8A939C;"));
    toolRow->addWidget(label);
    templateList = new QComboBox(toolBar);
    templateList->setObjectName(QStringLiteral("teTemplates"));
    templateList->setFixedWidth(250);
    templateList->setMaxVisibleItems(30);
    // `activated` is emitted for a choice by the user and not for setCurrentIndex(), so no
    // `refreshing` test is needed. Rows without an id are ignored.
    connect(templateList, &QComboBox::activated, this, [this](int index) {
        const std::string id = templateList->itemData(index, Qt::UserRole).toString().toStdString();
        if (!id.empty())
            switchTemplate(id);
    });
    toolRow->addWidget(templateList);
    return toolBar;
}

// Needs clockRow and countdownRow to exist. The handler keeps the `function` pointer, not a copy
// of its text, so the characters must outlive the button; the callers pass string literals, which
// do.
void TitleEditor::addCountdownButton(const QString& icon, const QColor& colour, const QString& tip,
                                     const char* function)
{
    auto* b = new QPushButton(clockRow);
    b->setFixedSize(26, 22);
    b->setIcon(titles::toolIcon(icon, colour, 13));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("padding:0;"));
    connect(b, &QPushButton::clicked, this, [this, function] { run(function); });
    countdownRow->addWidget(b);
}

// The order in which pages are added fixes their index in the stack: text 0, picture 1, colour 2,
// message 3. Inserting a page before the end shifts those behind it, which matters to any code
// that selects a page by number.
QWidget* TitleEditor::buildEditingColumn()
{
    auto* column = new QWidget(body);
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(8);
    pages = new QStackedWidget(column);

    textBox = new QPlainTextEdit(pages);
    textBox->setObjectName(QStringLiteral("teText"));
    QFont font = textBox->font();
    font.setPixelSize(14);
    textBox->setFont(font);
    textBox->setMinimumHeight(120);
    highlighter = new SpellHighlighter(textBox->document());
    // Emitted for text set by code as well as for typing; without the `refreshing` test, loading a
    // field's text would write it straight back. Each edit passes the whole text to setValue(),
    // not the difference.
    connect(textBox, &QPlainTextEdit::textChanged, this, [this] {
        if (refreshing)
            return;
        if (const TitleField* field = currentField())
            setValue(field->name, textBox->toPlainText().toStdString());
    });
    pages->addWidget(textBox);

    auto* picture = new QWidget(pages);
    auto* pictureBox = new QVBoxLayout(picture);
    pictureBox->setContentsMargins(0, 0, 0, 0);
    pictureBox->setSpacing(8);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(6);
    pathEdit = new QLineEdit(picture);
    pathEdit->setObjectName(QStringLiteral("tePath"));
    pathEdit->setPlaceholderText(QStringLiteral("Image file or URL"));
    // Commits on Return or when the entry loses focus, not at each key, so a half-typed path is
    // not taken as the image while typing goes on.
    connect(pathEdit, &QLineEdit::editingFinished, this, [this] { commitImagePath(); });
    pathRow->addWidget(pathEdit, 1);
    auto* browse = new Btn(QStringLiteral("Browse"), {}, picture);
    connect(browse, &QPushButton::clicked, this, [this] { browseImage(); });
    pathRow->addWidget(browse);
    auto* clear = new Btn(QStringLiteral("Clear"), {}, picture);
    // Writes an empty value to the current field and leaves pathEdit alone; with no current field
    // nothing happens.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (const TitleField* field = currentField())
            setValue(field->name, {});
    });
    pathRow->addWidget(clear);
    pictureBox->addLayout(pathRow);
    picturePreview = new QLabel(picture);
    picturePreview->setObjectName(QStringLiteral("tePicture"));
    picturePreview->setAlignment(Qt::AlignCenter);
    picturePreview->setMinimumHeight(120);
    picturePreview->setStyleSheet(QStringLiteral("background:#FFFFFF;color:#666666;border:1px solid #7A7A7A;"));
    pictureBox->addWidget(picturePreview, 1);
    pages->addWidget(picture);

    auto* colour = new QWidget(pages);
    auto* colourBox = new QHBoxLayout(colour);
    colourBox->setContentsMargins(0, 0, 0, 0);
    colourBox->setSpacing(8);
    bigSwatch = new titles::Swatch(colour, 90, 60);
    // Stores the colour as text through setValue(), the same route the text page and "Clear" take.
    bigSwatch->onChange = [this](const QColor& c) {
        if (const TitleField* field = currentField())
            setValue(field->name, colourText(c).toStdString());
    };
    colourBox->addWidget(bigSwatch, 0, Qt::AlignTop);
    auto* colourColumn = new QVBoxLayout;
    colourColumn->setSpacing(6);
    colourEdit = new QLineEdit(colour);
    colourEdit->setObjectName(QStringLiteral("teColour"));
    colourEdit->setFixedWidth(110);
    connect(colourEdit, &QLineEdit::editingFinished, this, [this] { commitColourText(); });
    colourColumn->addWidget(colourEdit);
    auto* pick = new Btn(QStringLiteral("Color"), {}, colour);
    pick->setIcon(titles::toolIcon(QStringLiteral("palette"), QColor("#FFFFFF"), 16));
    // Forwards the click to the swatch, so "Color" does exactly what clicking the swatch does, and
    // does nothing while the swatch is disabled.
    connect(pick, &QPushButton::clicked, bigSwatch, &QPushButton::click);
    colourColumn->addWidget(pick);
    colourColumn->addStretch(1);
    colourBox->addLayout(colourColumn);
    colourBox->addStretch(1);
    pages->addWidget(colour);

    messageLabel = new QLabel(pages);
    messageLabel->setStyleSheet(QStringLiteral("color:#8A939C;padding:20px;"));
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pages->addWidget(messageLabel);
    box->addWidget(pages, 1);

    clockRow = new QWidget(column);
    countdownRow = new QHBoxLayout(clockRow);
    countdownRow->setContentsMargins(0, 0, 0, 0);
    countdownRow->setSpacing(6);
    textSwatch = new titles::Swatch(clockRow, 26, 20);
    textSwatch->setToolTip(QStringLiteral("Text colour"));
    // Unlike bigSwatch, which sets the value of the current field, this one goes to
    // setTextColour().
    textSwatch->onChange = [this](const QColor& c) { setTextColour(c); };
    countdownRow->addWidget(textSwatch);
    auto* clocks = new Btn(QStringLiteral("Clocks \u25BE"), {}, clockRow);
    connect(clocks, &QPushButton::clicked, this, [this, clocks] { showClockMenu(*this, clocks); });
    countdownRow->addWidget(clocks);
    auto* countdown = new QLabel(QStringLiteral("Countdown"), clockRow);
    countdown->setContentsMargins(8, 0, 0, 0);
    countdownRow->addWidget(countdown);
    // The last argument is the name handed to run(). The calls stand here because countdownRow
    // lays its widgets out in the order they are added: after the "Countdown" label and before
    // "Settings".
    addCountdownButton(QStringLiteral("play"), QColor("#3D8BFF"), QStringLiteral("Start"), "StartCountdown");
    addCountdownButton(QStringLiteral("pause"), QColor("#3D8BFF"), QStringLiteral("Pause"), "PauseCountdown");
    addCountdownButton(QStringLiteral("stop"), QColor("#E03A3A"), QStringLiteral("Stop"), "StopCountdown");
    auto* settings = new Btn(QStringLiteral("Settings"), {}, clockRow);
    // inputKey is read at the click, so the dialog opens for the input the editor holds at that
    // moment.
    connect(settings, &QPushButton::clicked, this, [this] { countdownSettings(this, store, inputKey); });
    countdownRow->addWidget(settings);
    countdownLabel = new QLabel(clockRow);
    countdownLabel->setObjectName(QStringLiteral("teCountdown"));
    countdownLabel->setStyleSheet(QString::fromLatin1(titles::kCountdownStyle));
    countdownLabel->setContentsMargins(6, 0, 0, 0);
    countdownRow->addWidget(countdownLabel);
    // Takes the spare width, so the controls stay packed at the left while the countdown text
    // changes length.
    countdownRow->addStretch(1);
    // Added to the column and not to a page, so switching pages does not replace the clock row.
    box->addWidget(clockRow);

    statusLine = new QLabel(column);
    statusLine->setObjectName(QStringLiteral("teStatus"));
    statusLine->setStyleSheet(QStringLiteral("color:#8A939C;font-size:10px;"));
    // Keeps the line's height while it has no text, so the pages above do not jump when a message
    // comes or goes.
    statusLine->setMinimumHeight(14);
    box->addWidget(statusLine);
    return column;
}

}  // namespace kvn
