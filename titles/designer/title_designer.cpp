// The Title Designer window: its bars and side panel, the layer list, the
// window's texts and the edit history of whole-document snapshots.
#include "titles/designer/title_designer.h"

#include "app/resolution_list.h"
#include "titles/designer/design_canvas.h"
#include "titles/designer/open_title_designer.h"
#include "titles/designer/title_document.h"
#include "titles/text_style.h"
#include "titles/draw_ctx.h"
#include "titles/tool_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Each undo step is a full copy of the document, so this bounds the memory the undo stack can
// take.
constexpr int kHistoryLimit = 300;
// Edits that follow each other within this pause join one undo step.
constexpr int kSettleMs = 600;
constexpr int kRepaintMs = 33;
const char* const kIconColour = "#D8DADD";

struct AddableKind {
    const char* type;
    const char* caption;
};
// The layer kinds the designer adds, in the order its buttons and menu show them.
constexpr AddableKind kAddableKinds[] = {
    {"text", "Text"}, {"rect", "Rectangle"}, {"ellipse", "Ellipse"}, {"image", "Image"}, {"ticker", "Ticker"}};

// Fifteen significant digits hide binary rounding noise, and whole numbers print without a decimal
// point, so 1920.0 becomes "1920" and matches the entries of the size box.
QString shortest(double v)
{
    return QString::number(v, 'g', 15);
}

// The QPointer turns null by itself when the window is destroyed, so the next open creates a new
// one instead of using a dead pointer.
QPointer<TitleDesigner>& theDesigner()
{
    static QPointer<TitleDesigner> window;
    return window;
}

}  // namespace

// Gives the key names of the platform: "Ctrl+D" shows as the Command symbol and D on macOS.
QString nativeKeyText(const char* keys)
{
    return QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText);
}

QWidget* openTitleDesigner(Engine& engine, const QString& path)
{
    QPointer<TitleDesigner>& window = theDesigner();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }
    window = new TitleDesigner(engine, path);
    window->show();
    window->raise();
    return window;
}

// The order matters: build() makes the widgets that the later calls fill, and the history is reset
// after the file is opened, so undo cannot lead back from the loaded title to the starter one.
TitleDesigner::TitleDesigner(Engine& engine, const QString& file)
    : Window(QStringLiteral("Title Designer"), 1260, 780, mainWindow(), true), engine_(engine)
{
    hideFooter();
    setMinimumSize(900, 560);
    doc = titles::starterTitleDocument();
    selected = 0;
    build();
    if (!file.isEmpty())
        open(file);
    resetHistory();
    fillLayerList();
    buildProps();
    syncWindow();
    // Repaints about thirty times a second while the canvas is visible, so running animations move
    // without an edit to trigger them.
    repaintTimer.setInterval(kRepaintMs);
    connect(&repaintTimer, &QTimer::timeout, this, [this] {
        if (canvas->isVisible())
            canvas->update();
    });
    repaintTimer.start();
    settleTimer.setSingleShot(true);
    settleTimer.setInterval(kSettleMs);
    // A drag may pause longer than the settle time with the button still down. The timer then
    // starts again rather than closing the step, so one drag stays one undo step.
    connect(&settleTimer, &QTimer::timeout, this, [this] {
        if (stepOpen && canvas->dragMode != 0)
            settleTimer.start();
        else
            settle();
    });
    // Installed on the application, the filter sees events for all its objects, not just this
    // window; the destructor has to take it off again.
    qApp->installEventFilter(this);
    canvas->setFocus();
}

TitleDesigner::~TitleDesigner()
{
    qApp->removeEventFilter(this);
    // A field losing the focus while the children go would write into a
    // document that is already gone.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// Writes an empty array into the document if "layers" is missing or of another type, so callers
// can index and append without a check. The reference is into `doc` and must not be kept across an
// assignment to it.
Json& TitleDesigner::layers()
{
    Json& l = doc["layers"];
    if (!l.is_array())
        l = Json::array();
    return l;
}

// Looks the array up with find() because a const query must not create it. Other code relies on
// this check before indexing with `selected`, which is -1 when nothing is selected.
bool TitleDesigner::hasSelection() const
{
    const auto it = doc.find("layers");
    return it != doc.end() && it->is_array() && selected >= 0 && selected < int(it->size());
}

QString TitleDesigner::baseDirOfPath() const
{
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

void TitleDesigner::build()
{
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(buildTopBar());
    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    canvas = new DesignCanvas(body);
    // The canvas works on these members through pointers, so document and selection changes need
    // no copying across. They are replaced by assignment, which keeps the addresses valid.
    canvas->doc = &doc;
    canvas->selected = &selected;
    // The canvas reports what the user did and the window carries it out, so selection and history
    // stay in step with the list and the property panel.
    canvas->onSelect = [this](int index) { selectFromUser(index); };
    canvas->onChange = [this](int index, const Json& patch) { setLayerProps(index, patch); };
    canvas->onCursor = [this](int x, int y, bool inside) {
        cursorText = inside ? QStringLiteral("X: %1  Y: %2").arg(x).arg(y) : QStringLiteral("X: -  Y: -");
        updateStatus();
    };
    // Restarts the pause at the end of a drag, so the step closes a full settle time after the
    // release unless another edit joins it.
    canvas->onRelease = [this] {
        if (stepOpen)
            settleTimer.start();
    };
    // The zoom label is created with the status bar, later than the canvas, so a resize in between
    // has nothing to update.
    canvas->onResize = [this] {
        if (zoomLabel)
            updateStatus();
    };
    work->addWidget(canvas, 1);
    work->addWidget(buildSidePanel(), 0);
    bodyLayout->addLayout(work, 1);
    bodyLayout->addWidget(buildStatusBar());
}

QWidget* TitleDesigner::buildTopBar()
{
    auto* bar = new QWidget(body);
    bar->setObjectName(QStringLiteral("tdBar"));
    bar->setStyleSheet(QStringLiteral("QWidget#tdBar{background:#0A0F14;}"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    // Each click passes the button itself to its action, which lets the menu actions know the
    // button they belong to. The action is copied into the connection because this helper's
    // arguments are gone by then.
    auto button = [&](const QString& text, const QString& tip, const QString& icon, std::function<void(Btn*)> run) {
        auto* b = new Btn(text, tip, bar);
        if (!icon.isEmpty())
            b->setIcon(titles::toolIcon(icon, QColor(kIconColour), 12));
        connect(b, &QPushButton::clicked, this, [b, run] { run(b); });
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("File \u25BE"), {}, {}, [this](Btn* b) { fileMenu(b); });
    button(QStringLiteral("Edit \u25BE"), {}, {}, [this](Btn* b) { editMenu(b); });
    lastButton =
        button(QStringLiteral("Last"), QStringLiteral("Open the last title (%1)").arg(nativeKeyText("Ctrl+Shift+O")),
               {}, [this](Btn*) { openLast(); });
    row->addSpacing(6);
    for (const AddableKind& kind : kAddableKinds) {
        const std::string type = kind.type;
        button(kind.caption, QStringLiteral("Add %1 layer").arg(kind.caption), QStringLiteral("plus"),
               [this, type](Btn*) { addLayer(type); });
    }
    row->addSpacing(6);
    // Setting the start time is enough: the repaint timer redraws the canvas from then on.
    button(QStringLiteral("Play"), QStringLiteral("Preview the transition-in animation"), QStringLiteral("play"),
           [this](Btn*) { canvas->playStartMs = titles::clockMs(); });
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Name"), bar));
    nameEdit = new QLineEdit(bar);
    nameEdit->setFixedWidth(150);
    // editingFinished also comes when the field merely loses the focus, so an unchanged name
    // returns before it can make an empty undo step. A name of blanks becomes "Untitled".
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] {
        QString text = nameEdit->text().trimmed();
        if (text.isEmpty())
            text = QStringLiteral("Untitled");
        if (text.toStdString() == titles::stringOr(doc, "name", ""))
            return;
        topBarEdit([&] { doc["name"] = text.toStdString(); });
    });
    row->addWidget(nameEdit);
    row->addWidget(new QLabel(QStringLiteral("Size"), bar));
    sizeBox = new QComboBox(bar);
    sizeBox->setFixedWidth(110);
    for (const char* size : {"1920x1080", "1280x720", "3840x2160", "1080x1920", "1080x1080"})
        sizeBox->addItem(size);
    // Sizes already in the fixed list are skipped, so each text appears once and findText in
    // syncWindow has one match.
    for (const QString& size : resolutionList())
        if (sizeBox->findText(size, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            sizeBox->addItem(size);
    // activated comes from a choice by the user and not from setCurrentIndex, so syncWindow can
    // set the box without causing an edit. "1280x720" splits into 1280 and 720; a text that does
    // not give two parts is ignored.
    connect(sizeBox, &QComboBox::activated, this, [this](int index) {
        const QStringList parts = sizeBox->itemText(index).split(QLatin1Char('x'));
        if (parts.size() != 2)
            return;
        topBarEdit([&] {
            doc["width"] = parts[0].toInt();
            doc["height"] = parts[1].toInt();
        });
    });
    row->addWidget(sizeBox);
    backgroundCheck = new QCheckBox(QStringLiteral("Background"), bar);
    // toggled also fires when syncWindow sets the box from the document; `updating` keeps that
    // from being taken as an edit. Unticking removes the key altogether, which syncWindow reads as
    // no background.
    connect(backgroundCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (updating)
            return;
        topBarEdit([&] {
            if (on)
                doc["background"] = "#000000";
            else
                doc.erase("background");
        });
    });
    row->addWidget(backgroundCheck);
    backgroundSwatch = new titles::Swatch(bar, 26, 20);
    backgroundSwatch->onChange = [this](const QColor& colour) {
        topBarEdit([&] { doc["background"] = colourText(colour).toStdString(); });
    };
    row->addWidget(backgroundSwatch);
    auto* add = button(QStringLiteral("Add as Input"), QStringLiteral("Save the title and add it as a new Title input"),
                       {}, [this](Btn*) { warnOnFailure([this] { addAsInput(); }); });
    add->setStyleSheet(QStringLiteral("QPushButton{background:#006400;border-color:#189618;color:#fff;}"));
    return bar;
}

// The row's parent widget becomes the button's parent, so the row must already sit on a widget.
// `out` may be null when the caller has no need to enable or disable the button later.
void TitleDesigner::toolButton(QLayout* row, const QString& icon, const QString& tip, std::function<void()> action,
                               QPushButton** out)
{
    auto* b = new Btn(QString(), tip, row->parentWidget());
    b->setIcon(titles::toolIcon(icon, QColor(kIconColour), 12));
    b->setFixedWidth(26);
    connect(b, &QPushButton::clicked, this, std::move(action));
    row->addWidget(b);
    if (out)
        *out = b;
}

QWidget* TitleDesigner::buildSidePanel()
{
    auto* side = new QWidget(body);
    side->setObjectName(QStringLiteral("tdSide"));
    side->setFixedWidth(340);
    side->setStyleSheet(QStringLiteral("QWidget#tdSide{border-left:1px solid #2B3239;}"));
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Layers"), side);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* headerRow = new QWidget(side);  // gives the tool buttons a parent
    auto* buttons = new QHBoxLayout(headerRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    header->addWidget(headerRow);
    QPushButton* addButton = nullptr;
    // The action is empty because the menu opens below the button, whose pointer is known only
    // once this call returns. The real handler is connected next.
    toolButton(
        buttons, QStringLiteral("plus"), QStringLiteral("Add layer"), [] {}, &addButton);
    connect(addButton, &QPushButton::clicked, this, [this, addButton] {
        // exec() blocks until the menu closes, so the menu can live on the stack.
        QMenu menu(this);
        for (const AddableKind& kind : kAddableKinds) {
            const std::string type = kind.type;
            menu.addAction(kind.caption, this, [this, type] { addLayer(type); });
        }
        menu.exec(addButton->mapToGlobal(QPoint(0, addButton->height())));
    });
    toolButton(
        buttons, QStringLiteral("trash"), QStringLiteral("Delete layer (%1)").arg(nativeKeyText("Del")),
        [this] { deleteLayer(selected); }, &deleteButton);
    toolButton(
        buttons, QStringLiteral("up"), QStringLiteral("Bring forward (%1)").arg(nativeKeyText("Ctrl+]")),
        [this] { moveLayer(selected, 1); }, &forwardButton);
    toolButton(
        buttons, QStringLiteral("down"), QStringLiteral("Send backward (%1)").arg(nativeKeyText("Ctrl+[")),
        [this] { moveLayer(selected, -1); }, &backwardButton);
    duplicateButton = new Btn(QStringLiteral("Duplicate"),
                              QStringLiteral("Duplicate layer (%1)").arg(nativeKeyText("Ctrl+D")), headerRow);
    connect(duplicateButton, &QPushButton::clicked, this, [this] { duplicateLayer(selected); });
    buttons->addWidget(duplicateButton);

    layerList = new QListWidget(side);
    layerList->setFixedHeight(150);
    // Clearing, filling and selecting in code also change the current item; `updating` marks those
    // changes so they do not count as a choice by the user.
    connect(layerList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (updating || !item)
            return;
        selectFromUser(item->data(Qt::UserRole).toInt());
    });
    // Rows run opposite to the layer order, so the layer index comes from the item's data and not
    // from its row.
    connect(layerList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (updating)
            return;
        const int index = item->data(Qt::UserRole).toInt();
        const bool checked = item->checkState() == Qt::Checked;
        // The change waits for the event loop because refilling the list would delete this item
        // while its own signal is still being delivered. Index and state are copied out first, as
        // the item may be gone by then.
        QTimer::singleShot(0, this, [this, index, checked] { setLayerProps(index, Json{{"visible", checked}}); });
    });
    column->addWidget(layerList);
    propsArea = new QScrollArea(side);
    propsArea->setWidgetResizable(true);
    propsArea->setFrameShape(QFrame::NoFrame);
    column->addWidget(propsArea, 1);
    return side;
}

QWidget* TitleDesigner::buildStatusBar()
{
    auto* status = new QWidget(body);
    status->setObjectName(QStringLiteral("tdStatus"));
    status->setFixedHeight(22);
    status->setStyleSheet(QStringLiteral("QWidget#tdStatus{background:#1A3C75;} QLabel{color:#FFFFFF;}"));
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);
    formatLabel = new QLabel(status);
    QFont bold = formatLabel->font();
    bold.setWeight(QFont::Bold);
    formatLabel->setFont(bold);
    cursorLabel = new QLabel(status);
    selectionLabel = new QLabel(status);
    zoomLabel = new QLabel(status);
    auto* hint = new QLabel(
        QStringLiteral(
            "Drag = move \u00B7 Shift = constrain \u00B7 Alt = no snap \u00B7 Arrows = nudge \u00B7 %1 / %2 = "
            "copy / paste \u00B7 %3 = undo")
            .arg(nativeKeyText("Ctrl+C"), nativeKeyText("Ctrl+V"), nativeKeyText("Ctrl+Z")),
        status);
    hint->setToolTip(QStringLiteral("All keys: the Edit menu"));
    hint->setStyleSheet(QStringLiteral("color:rgba(255,255,255,0.8);"));
    row->addWidget(formatLabel);
    row->addWidget(cursorLabel);
    row->addWidget(selectionLabel);
    row->addStretch(1);
    row->addWidget(hint);
    row->addWidget(zoomLabel);
    return status;
}

// Selecting is not an undo step of its own. With no step open, the settled snapshot takes the new
// selection, so undoing the next edit brings back the layer that was selected just before it. An
// open step needs no such update, since settle() stores the selection when it closes.
void TitleDesigner::selectFromUser(int index)
{
    if (index != selected) {
        selected = index;
        if (!stepOpen)
            settled.selected = index;
        syncListSelection();
        buildProps();
    }
    updateStatus();
    canvas->update();
}

// The first settle() closes any step still open, so the change does not merge with earlier edits;
// the second closes this one at once, so later edits do not join it. Each top bar change is thus
// exactly one undo step.
void TitleDesigner::topBarEdit(const std::function<void()>& change)
{
    settle();
    change();
    afterEdit(false);
    settle();
}

void TitleDesigner::addLayer(const std::string& type)
{
    settle();
    layers().push_back(titles::makeLayer(type, doc));
    // The new layer is last in the array, which is the top of the stack, and becomes the selection
    // before the list is rebuilt.
    selected = int(layers().size()) - 1;
    afterEdit(true);
    buildProps();
    settle();
}

// An empty name falls back to the current one, and a name already in use is replaced by a unique
// one. If the result equals the current name, the document and the history stay untouched.
void TitleDesigner::renameLayer(int index, const QString& name)
{
    if (index < 0 || index >= int(layers().size()))
        return;
    Json& layer = layers()[index];
    const std::string current = titles::stringOr(layer, "name", "");
    const std::string wanted = name.isEmpty() ? current : name.toStdString();
    const std::string unique = titles::uniqueLayerName(doc, wanted, index);
    if (unique == current) {
        // Nothing was stored, but the field may still show the rejected text, so the panel is
        // brought back in line with the document.
        syncGeometry();
        return;
    }
    settle();
    layers()[index]["name"] = unique;
    afterEdit(true);
    buildProps();
    settle();
}

// takeWidget() hands the old panel back before setWidget() could delete it at once. It may hold
// the very field whose signal led here, so its deletion is left to the event loop, and it is
// hidden until then.
void TitleDesigner::setPropertiesWidget(QWidget* widget)
{
    if (QWidget* old = propsArea->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    propsArea->setWidget(widget);
}

// Lists the layers from the top down: with three layers the rows show indexes 2, 1, 0. Each row
// carries its index, which the selection and the check boxes go by.
void TitleDesigner::fillLayerList()
{
    updating = true;
    layerList->clear();
    const Json& stack = layers();
    for (int i = int(stack.size()) - 1; i >= 0; --i) {
        const Json& layer = stack[i];
        const std::string type = titles::stringOr(layer, "type", "text");
        // A type outside the designer's own kinds is shown by its raw name.
        QString kind = QString::fromStdString(type);
        for (const AddableKind& k : kAddableKinds)
            if (type == k.type)
                kind = k.caption;
        auto* item = new QListWidgetItem(QString::fromStdString(titles::stringOr(layer, "name", "")) +
                                         QStringLiteral("    (%1)").arg(kind));
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(titles::boolOr(layer, "visible", true) ? Qt::Checked : Qt::Unchecked);
        layerList->addItem(item);
    }
    // The placeholder has no flags, so it cannot be selected or ticked, and its index of -1
    // matches no layer.
    if (stack.empty()) {
        auto* item = new QListWidgetItem(QStringLiteral("No layers. Use the + buttons to add layers."));
        item->setFlags(Qt::NoItemFlags);
        item->setData(Qt::UserRole, -1);
        layerList->addItem(item);
    }
    updating = false;
    syncListSelection();
}

// Searches by stored index because the row order is reversed. `updating` is cleared before
// syncWindow(), which sets and clears the flag itself; the flag does not nest.
void TitleDesigner::syncListSelection()
{
    updating = true;
    if (hasSelection()) {
        for (int row = 0; row < layerList->count(); ++row)
            if (layerList->item(row)->data(Qt::UserRole).toInt() == selected) {
                layerList->setCurrentRow(row);
                break;
            }
    } else {
        layerList->clearSelection();
    }
    updating = false;
    syncWindow();
}

// Brings title, top bar and buttons in line with the document. Setting the widgets raises their
// change signals, so `updating` stays set until all are done.
void TitleDesigner::syncWindow()
{
    updating = true;
    const double w = titles::numberOr(doc, "width", 1920), h = titles::numberOr(doc, "height", 1080);
    const QString name = QString::fromStdString(titles::stringOr(doc, "name", "Untitled"));
    setWindowTitle(QStringLiteral("Kavren Title Designer - %1%2%3")
                       .arg(name, path.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QFileInfo(path).fileName()),
                            modified ? QStringLiteral(" *") : QString()));
    // While the user is typing a name the field is left alone, or the unfinished text would be
    // lost.
    if (!nameEdit->hasFocus())
        nameEdit->setText(name);
    const QString size = shortest(w) + QLatin1Char('x') + shortest(h);
    int entry = sizeBox->findText(size, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A document may have a size the box does not offer. It is added as a new entry, so the box
    // does not show a wrong size.
    if (entry < 0) {
        sizeBox->addItem(size);
        entry = sizeBox->count() - 1;
    }
    sizeBox->setCurrentIndex(entry);
    const std::string background = titles::stringOr(doc, "background", "");
    backgroundCheck->setChecked(!background.empty());
    backgroundSwatch->setVisible(!background.empty());
    if (!background.empty())
        backgroundSwatch->setColor(titles::parseColour(background, Qt::black));
    const int count = int(layers().size());
    deleteButton->setEnabled(hasSelection());
    duplicateButton->setEnabled(hasSelection());
    // Forward needs a layer above and backward one below: of three layers, index 2 cannot go
    // forward and index 0 cannot go backward. A selection of -1 disables both.
    forwardButton->setEnabled(selected >= 0 && selected < count - 1);
    backwardButton->setEnabled(selected > 0 && selected < count);
    updating = false;
    updateStatus();
}

void TitleDesigner::updateStatus()
{
    const double w = titles::numberOr(doc, "width", 1920), h = titles::numberOr(doc, "height", 1080);
    struct Format {
        double w, h;
        const char* name;
    };
    static constexpr Format kFormats[] = {{1920, 1080, "HD1080"}, {1280, 720, "HD720"}, {3840, 2160, "UHD2160"}};
    QString format = shortest(w) + QLatin1Char('x') + shortest(h);
    // A format name needs both numbers to match exactly, so 1920x1080 shows as HD1080 while
    // 1080x1920 keeps its plain size.
    for (const Format& f : kFormats)
        if (f.w == w && f.h == h)
            format = f.name;
    formatLabel->setText(format);
    cursorLabel->setText(cursorText.isEmpty() ? QStringLiteral("X: -  Y: -") : cursorText);
    if (hasSelection()) {
        const Json& layer = layers()[selected];
        auto whole = [&](const char* key) { return QString::number(std::llround(titles::numberOr(layer, key, 0))); };
        selectionLabel->setText(QStringLiteral("%1: %2, %3 \u00B7 %4 x %5")
                                    .arg(QString::fromStdString(titles::stringOr(layer, "name", "")), whole("x"),
                                         whole("y"), whole("w"), whole("h")));
    } else {
        selectionLabel->clear();
    }
    zoomLabel->setText(QStringLiteral("Zoom %1%").arg(std::llround(canvas->scale() * 100)));
}

// Call this after the document has been changed. The first edit of a step pushes `settled`, which
// still holds the state before the change; further edits only restart the timer, so a burst of
// nudges undoes as one. `relist` is needed when something the layer list shows has changed.
void TitleDesigner::afterEdit(bool relist)
{
    modified = true;
    if (!historyPaused) {
        if (!stepOpen) {
            undoStack.push_back(settled);
            // Drops the oldest step once the limit is passed: the 301st push leaves 300.
            if (int(undoStack.size()) > kHistoryLimit)
                undoStack.erase(undoStack.begin());
            // A new edit starts a different line of changes, so the undone states no longer follow
            // from the document.
            redoStack.clear();
            stepOpen = true;
        }
        settleTimer.start();
    }
    if (relist)
        fillLayerList();
    syncWindow();
    canvas->update();
}

// Closes the open step by making the present state the one that the next edit will push. With no
// step open the snapshot is already current, and the copy of the document is spared.
void TitleDesigner::settle()
{
    settleTimer.stop();
    if (stepOpen) {
        settled = {doc, selected};
        stepOpen = false;
    }
}

// Makes the present document the baseline for both undo and the unsaved mark. The settle timer is
// stopped so that a pending step of the previous document cannot close later.
void TitleDesigner::resetHistory()
{
    undoStack.clear();
    redoStack.clear();
    settleTimer.stop();
    stepOpen = false;
    settled = {doc, selected};
    savedDoc = doc;
}

// Moves one snapshot between the stacks. After an edit from A to B the undo stack holds A; undo
// puts B on the redo stack and restores A, and redo does the reverse.
void TitleDesigner::undoRedo(bool redo)
{
    // Taking the focus from a property field makes it finish its edit now. Otherwise a half-typed
    // value could be written into the restored document when the panel is rebuilt.
    if (QWidget* focus = QApplication::focusWidget(); focus && propsArea->isAncestorOf(focus))
        canvas->setFocus();
    settle();
    std::vector<Snapshot>& source = redo ? redoStack : undoStack;
    std::vector<Snapshot>& target = redo ? undoStack : redoStack;
    if (source.empty())
        return;
    target.push_back({doc, selected});
    Snapshot record = std::move(source.back());
    source.pop_back();
    // Rebuilding list and panel may set off edit handlers; while paused, afterEdit() pushes no
    // step and does not clear the redo stack.
    historyPaused = true;
    doc = std::move(record.doc);
    const int count = int(layers().size());
    // Keeps the recorded selection within the restored layers; -1 remains allowed as no selection.
    selected = count == 0 ? -1 : std::clamp(record.selected, -1, count - 1);
    // The restored state is what the next edit must push, so the snapshot has to follow it.
    settled = {doc, selected};
    // Compares whole documents, so undoing back to the saved state clears the unsaved mark and
    // undoing past it sets it again.
    modified = doc != savedDoc;
    canvas->baseDir = baseDirOfPath();
    fillLayerList();
    buildProps();
    syncWindow();
    canvas->update();
    historyPaused = false;
}

// For a document replaced as a whole: the history goes first, so none of its steps can bring back
// layers of the previous one, then list, panel, bars and canvas are redrawn from the new one.
void TitleDesigner::fullRefresh()
{
    resetHistory();
    fillLayerList();
    buildProps();
    syncWindow();
    canvas->update();
}

// Asks about unsaved changes before anything closes; a refusal ignores the event and the window
// stays open.
void TitleDesigner::closeEvent(QCloseEvent* event)
{
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    // The base class may call reject() while handling the close. The flag lets that call through
    // without asking the user a second time.
    closing = true;
    Window::closeEvent(event);
    closing = false;
}

// Also reached without a close event, as with the Escape key in a dialog, so it has to ask by
// itself then.
void TitleDesigner::reject()
{
    if (closing || maybeSave())
        Window::reject();
}

}  // namespace kvn
