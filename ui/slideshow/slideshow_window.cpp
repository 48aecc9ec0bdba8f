/*
 * Shows the slides of one input as thumbnails and controls them by sending function calls to the
 * engine. Control runs in a circle: a click goes out through run, the store reports a change, and
 * syncControls copies the input's state back into the widgets with their signals blocked, so that
 * nothing is sent twice. One SlideShowPanel per window is shared by the callbacks. Lists are
 * filled in slices, and a fill number stops a slice that belongs to an older list.
 */
#include "ui/slideshow/slideshow_window.h"

#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/slide_transition.h"
#include "sources/source.h"
#include "ui/kit/buttons.h"
#include "ui/slideshow/thumbnail_runs.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace kvn {

namespace {

// Seconds offered after "Off"; syncControls adds an entry when an input uses another value.
constexpr int kIntervals[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 45, 60, 90, 120};

// One window per input key. A QPointer turns null when its window is deleted, so an old entry can
// stay in the map and is tested before use.
std::map<std::string, QPointer<QWidget>>& slideWindows()
{
    static std::map<std::string, QPointer<QWidget>> windows;
    return windows;
}

// State of one window, held by shared_ptr in its callbacks. The widget pointers are plain because
// the widgets belong to the window, which is also the context object of the connections.
struct SlideShowPanel {
    Engine* engine = nullptr;
    std::string key;
    bool isPhotos = false;
    QStringList files;
    QListWidget* list = nullptr;
    int shown = 0;  // the slides the list is being filled with
    int fill = 0;   // the newest fill; older ones stop
    QComboBox* interval = nullptr;
    QComboBox* effect = nullptr;
    QSpinBox* duration = nullptr;
};

void run(const SlideShowPanel& panel, const char* function, const std::string& value = {})
{
    // The call is addressed to the input by key, so it still names the right one when the order of
    // inputs changes.
    panel.engine->tryExecute(makeFunctionCall(function, panel.key, value));
}

void storeStartingValues(const SlideShowPanel& panel)
{
    // Both values are written whichever of them changed, because the pair is stored as one. Photos
    // and presentations keep separate pairs.
    const SlideDefaults values{panel.effect->currentText().toStdString(), double(panel.duration->value())};
    panel.engine->store().patchSettings([&](AppSettings& settings) {
        (panel.isPhotos ? settings.options.photosSlides : settings.options.presentationSlides) = values;
    });
}

// Items added in one turn of the GUI thread: a folder of thousands of
// pictures fills the list over several.
constexpr int kItemsPerTurn = 2000;

// Adds the items from `from` on, a slice a turn, then starts the thumbnails.
void addItems(const std::shared_ptr<SlideShowPanel>& panel, int fill, int from, const ItemList& items)
{
    // rebuildList raises the number for each new list. A slice queued earlier then stops here
    // instead of adding its items to the new list.
    if (panel->fill != fill)
        return;
    // As large as the list's icon size, so each item has its place before its picture is ready.
    QPixmap placeholder(144, 81);
    placeholder.fill(QColor(QStringLiteral("#1E2328")));
    const QIcon icon(placeholder);
    // With 4500 slides the turns end at 2000, 4000 and 4500; the last one goes on to the
    // thumbnails.
    const int end = std::min(panel->shown, from + kItemsPerTurn);
    for (int i = from; i < end; ++i) {
        const QString label = panel->isPhotos && i < panel->files.size() ? QFileInfo(panel->files[i]).fileName()
                                                                           : QStringLiteral("Slide %1").arg(i + 1);
        panel->list->addItem(new QListWidgetItem(icon, label));
    }
    if (end < panel->shown) {
        // Cancelled with the list.
        QTimer::singleShot(0, panel->list, [panel, fill, end, items] { addItems(panel, fill, end, items); });
        return;
    }
    // Reached only after the last slice, when the list holds all of its items.
    if (!items.itemFiles.isEmpty() || !items.document.isEmpty())
        startThumbnailRun(panel->list, items.itemFiles, items.document, panel->shown);
}

// Rebuilds the thumbnails when the number of slides changed; true when it did.
bool rebuildList(const std::shared_ptr<SlideShowPanel>& panel)
{
    // Photos are counted from the file list. Other inputs ask their running source, and count as 0
    // while there is none.
    Source* source = panel->isPhotos ? nullptr : panel->engine->sources().sourceFor(panel->key);
    const int count = panel->isPhotos ? int(panel->files.size()) : source ? source->itemCount() : 0;
    if (count == panel->shown)
        return false;
    // Set before addItems, which uses it as the end of the fill.
    panel->shown = count;
    panel->list->clear();
    ItemList items;
    if (panel->isPhotos)
        items.itemFiles = panel->files;
    else if (source)
        items = source->items();
    addItems(panel, ++panel->fill, 0, items);
    return true;
}

void syncControls(SlideShowPanel& panel, QWidget* window)
{
    const InputState* input = panel.engine->store().inputByKey(panel.key);
    // The input is gone from the store, so its window closes as well.
    if (!input) {
        window->close();
        return;
    }
    const SlideSettings slides = slideDefaults(*input);
    {
        // Unblocked, selecting the entry would send SetPictureTransition back to the engine as if
        // the user had chosen it.
        const QSignalBlocker block(panel.interval);
        const int whole = int(slides.seconds);
        int at = panel.interval->findData(whole);
        // For 25 seconds no entry exists, so one is added behind "Off" and the 17 fixed intervals,
        // at index 18. Later calls find it by its data and add no second one.
        if (at < 0) {
            panel.interval->addItem(QStringLiteral("%1 seconds").arg(QString::number(slides.seconds, 'g', 15)), whole);
            at = panel.interval->count() - 1;
        }
        panel.interval->setCurrentIndex(at);
    }
    {
        const QSignalBlocker block(panel.effect);
        // An effect name the box does not list leaves the selection as it is.
        if (const int at = panel.effect->findText(QString::fromStdString(slides.effect)); at >= 0)
            panel.effect->setCurrentIndex(at);
    }
    // Skipped while the user is in the field, so a store change does not overwrite a number being
    // typed.
    if (!panel.duration->hasFocus()) {
        const QSignalBlocker block(panel.duration);
        panel.duration->setValue(int(slides.effectMs));
    }
    const int selected = input->selectedIndex;
    // The index may point past the items while the list is still filling, or be negative; the
    // current row then stays.
    if (selected >= 0 && selected < panel.list->count() && selected != panel.list->currentRow()) {
        const QSignalBlocker block(panel.list);
        panel.list->setCurrentRow(selected);
    }
}

QListWidget* makeThumbnailList()
{
    auto* list = new QListWidget;
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(144, 81));
    list->setGridSize(QSize(164, 112));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    // Lets the view measure one item for all, which matters with thousands of them.
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral(
        "QListWidget{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;} "
        "QListWidget::item:selected{background:#006400;color:#fff;}"));
    return list;
}

// Creates the row and stores the boxes in the panel; the buttons go back through the references.
// Nothing is connected yet, so filling the boxes sends no calls.
QHBoxLayout* buildControlRow(SlideShowPanel& panel, Btn*& first, Btn*& previous, Btn*& next)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    first = new Btn(QStringLiteral("⏮ First"), QStringLiteral("Start again from the first slide"));
    previous = new Btn(QStringLiteral("◀ Previous"), QString());
    next = new Btn(QStringLiteral("Next ▶"), QString());
    row->addWidget(first);
    row->addWidget(previous);
    row->addWidget(next);
    row->addSpacing(16);
    panel.interval = new QComboBox;
    panel.interval->setObjectName(QStringLiteral("interval"));
    // The entry's data is the number of seconds sent to the engine, and 0 stands for off.
    panel.interval->addItem(QStringLiteral("Off"), 0);
    for (int seconds : kIntervals)
        panel.interval->addItem(QStringLiteral("%1 seconds").arg(seconds), seconds);
    panel.effect = new QComboBox;
    panel.effect->setObjectName(QStringLiteral("effect"));
    panel.effect->addItems(slideEffectNames());
    panel.duration = new QSpinBox;
    panel.duration->setObjectName(QStringLiteral("duration"));
    panel.duration->setRange(0, 10000);
    panel.duration->setSingleStep(100);
    panel.duration->setSuffix(QStringLiteral(" ms"));
    panel.duration->setFixedWidth(90);
    row->addWidget(new QLabel(QStringLiteral("Transition Time")));
    row->addWidget(panel.interval);
    row->addWidget(new QLabel(QStringLiteral("Effect")));
    row->addWidget(panel.effect);
    row->addWidget(new QLabel(QStringLiteral("Duration")));
    row->addWidget(panel.duration);
    row->addStretch(1);
    return row;
}

void connectControls(const std::shared_ptr<SlideShowPanel>& panel, QWidget* window, Btn* first, Btn* previous,
                     Btn* next)
{
    QObject::connect(panel->list, &QListWidget::currentRowChanged, window, [panel](int row) {
        // Clearing the list reports row -1, which must not be sent. Rows count from 0 and
        // SelectIndex from 1, so the first thumbnail sends "1".
        if (row >= 0)
            run(*panel, "SelectIndex", std::to_string(row + 1));
    });
    QObject::connect(first, &QPushButton::clicked, window, [panel] { run(*panel, "SelectIndex", "1"); });
    QObject::connect(previous, &QPushButton::clicked, window, [panel] { run(*panel, "PreviousItem"); });
    QObject::connect(next, &QPushButton::clicked, window, [panel] { run(*panel, "NextItem"); });
    QObject::connect(panel->interval, &QComboBox::currentIndexChanged, window, [panel] {
        // Only sent to the input; unlike effect and duration, the interval is not kept as a
        // starting value.
        run(*panel, "SetPictureTransition", std::to_string(panel->interval->currentData().toInt()));
    });
    QObject::connect(panel->effect, &QComboBox::currentTextChanged, window, [panel](const QString& text) {
        run(*panel, "SetPictureEffect", text.toStdString());
        storeStartingValues(*panel);
    });
    QObject::connect(panel->duration, &QSpinBox::valueChanged, window, [panel](int ms) {
        run(*panel, "SetPictureEffectDuration", std::to_string(ms));
        storeStartingValues(*panel);
    });
}

}  // namespace

void openSlideShowSettings(Engine& engine, const std::string& key)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    // A visible window for this key is brought forward instead of opening a second one. A closed
    // one that still exists does not count, and its entry is replaced below.
    if (QPointer<QWidget>& open = slideWindows()[key]; open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("SlideShow Settings - ") + QString::fromStdString(input->title), 760,
                              520, mainWindow(), true);
    window->setSizeGripEnabled(true);
    slideWindows()[key] = window;

    auto panel = std::make_shared<SlideShowPanel>();
    panel->engine = &engine;
    panel->key = key;
    panel->list = makeThumbnailList();
    window->bodyLayout->addWidget(panel->list, 1);
    Btn *first = nullptr, *previous = nullptr, *next = nullptr;
    window->bodyLayout->addLayout(buildControlRow(*panel, first, previous, next));
    QObject::connect(window->addButton(QStringLiteral("Close"), true, false), &QPushButton::clicked, window,
                     &QWidget::close);

    // Must be known before the first rebuildList, which chooses between the file list and the
    // running source by it.
    panel->isPhotos = inputKind(input->type).slides == Slides::Pictures;
    if (panel->isPhotos && input->source.files && !input->source.files->empty()) {
        for (const std::string& file : *input->source.files)
            panel->files << QString::fromStdString(file);
    } else if (panel->isPhotos && input->source.path) {
        // A large folder, or one on a slow disk, is listed off the GUI thread.
        listPicturesLater(window, QString::fromStdString(*input->source.path), [panel, window](const QStringList& files) {
            panel->files = files;
            if (rebuildList(panel))
                syncControls(*panel, window);
        });
    }
    rebuildList(panel);
    syncControls(*panel, window);
    if (!panel->isPhotos) {
        // The slide count of a running source is polled twice a second. Photo lists need no timer,
        // as their files are set once.
        auto* refresh = new QTimer(window);
        refresh->setInterval(500);
        QObject::connect(refresh, &QTimer::timeout, window, [panel, window] {
            if (rebuildList(panel))
                syncControls(*panel, window);
        });
        refresh->start();
    }
    QObject::connect(&engine.store(), &Store::changed, window,
                     [panel, window] { syncControls(*panel, window); });
    // Connected after the first fill, so building the window sends nothing to the engine.
    connectControls(panel, window, first, previous, next);
    window->show();
}

void openSlideShowForPreview(Engine& engine)
{
    const ProductionState& show = engine.store().state;
    auto slideInput = [](const InputState& input) { return inputKind(input.type).slideTransitions; };
    if (show.preview)
        if (const InputState* preview = engine.store().inputByKey(*show.preview); preview && slideInput(*preview)) {
            openSlideShowSettings(engine, preview->key);
            return;
        }
    // The preview is not a slide input, or there is none: the first slide input in the show's
    // order is used instead.
    for (const InputState& input : show.inputs)
        if (slideInput(input)) {
            openSlideShowSettings(engine, input.key);
            return;
        }
    showToast(QStringLiteral("No Photos or PowerPoint input"), 2500);
}

QWidget* slideShowWindow(const std::string& key)
{
    const auto at = slideWindows().find(key);
    // Null also for a window that was closed but not yet deleted, matching the test made on
    // opening.
    return at == slideWindows().end() || !at->second || !at->second->isVisible() ? nullptr : at->second.data();
}

}  // namespace kvn
