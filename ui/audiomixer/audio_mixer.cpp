/*
 * Lays out the mixer's strips in a wrapping flow, the outputs first and then the inputs, each
 * section behind a tab that folds it. A change of the store or its settings runs rebuild, which
 * returns early while the layout key is the same, and then refreshes the placed strips. When the
 * key differs, rebuild lists the new entries, reuses the strips that still fit and starts the
 * builder, which calls buildNext for the missing ones and place to put the finished ones into the
 * flow. Widths are announced only once the set is complete.
 */
#include "ui/audiomixer/audio_mixer.h"

#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/audiomixer/mixer_prefs.h"
#include "ui/audiomixer/mixer_strip.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icons.h"
#include "ui/kit/labels.h"
#include "ui/kit/new_features.h"
#include "ui/kit/sliced_build.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace kvn {

namespace {

// The category filter counts only while the hiding setting is on, and 0 stands for no filter: with
// filter 2 only category 2 remains. The layout key and rebuild both use this test, so the key
// covers exactly the input strips that get listed.
bool selectedForMixer(const InputState& input, const ProductionState& show, const AppSettings& settings)
{
    if (!input.hasAudio || !input.audio.visibleInMixer)
        return false;
    const int filter = show.ui.categoryFilter;
    return !settings.audio.hideMixersByCategory || filter == 0 || input.category == filter;
}

Strip* makeStrip(QWidget* parent, Engine& engine, Strip::Kind kind, const std::string& name, double scale)
{
    auto* strip = new Strip(parent, engine, kind, name, scale);
    // The strip is refreshed at once, because it joins strips_, and with it the store's refreshes,
    // only when it is placed.
    strip->build();
    strip->refresh();
    // Shown once in the flow: shown before, it would lay the flow out
    // without it. Polished now, within its slice's time.
    strip->ensurePolished();
    return strip;
}

}  // namespace

// A place in the flow: a section's tab, or a strip once it is built.
struct AudioMixer::Entry {
    // Set for a tab only; the other fields then keep their defaults.
    VTab* tab = nullptr;
    Strip::Kind kind = Strip::Kind::Input;
    // The input's key, "M" for the master or the bus letter.
    std::string name;
    // Null until the strip is built; buildNext looks for exactly these entries.
    Strip* strip = nullptr;
};

// The call of rebuild at the end needs the container, the flow, the scroll area and the builder,
// so all of them are made before it.
AudioMixer::AudioMixer(Engine& engine, bool detached, QWidget* parent, MixerLinks links)
    : QWidget(parent), engine_(engine), detached_(detached), links_(std::move(links)),
      builder_(new SlicedBuild(this, [this] { return buildNext(); }, [this] { place(); }))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 3, 2, 2);
    layout->setSpacing(4);
    if (!detached_) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* button = new Btn(QString(), QStringLiteral("Detach the Audio Mixer into its own window"), this);
        button->setIcon(makeIcon(QStringLiteral("pin"), Qt::white, 12));
        button->setFixedSize(20, 20);
        connect(button, &QPushButton::clicked, this, [this] {
            // The links are optional callbacks; an empty one must not be called.
            if (links_.detach)
                links_.detach();
        });
        column->addWidget(button);
        column->addStretch(1);
        layout->addLayout(column);
    }
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container_ = new QWidget(scroll_);
    flow_ = new FlowLayout(container_, 3);
    flow_->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidget(container_);
    // The viewport changes size without the mixer itself doing so, for instance when the scroll
    // bar appears, so its resizes are watched directly.
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);

    Store& store = engine_.store();
    // The rebuild comes first, then the values. strips_ holds what place last put into the flow;
    // strips made later get their values in makeStrip.
    connect(&store, &Store::changed, this, [this] {
        rebuild();
        for (Strip* strip : strips_)
            strip->refresh();
    });
    // What of the settings shapes the strips is in the keys: a change of
    // another (the recent presets at each open) leaves them standing.
    connect(&store, &Store::settingsChanged, this, [this] {
        rebuild();
        for (Strip* strip : strips_)
            strip->refresh();
    });
    // Only this first set is finished here; later rebuilds just start the builder.
    rebuild();
    builder_->finish();
}

// Defined here because destroying the entries needs the full Entry type.
AudioMixer::~AudioMixer() = default;

// The part of the key that does not depend on the inputs. With outputs shown, inputs folded and
// all bus buttons on it begins "Oia"; the size and the scaled tab height follow, then one
// character per bus, its letter or a dash. It reads stripSize_ and scale_, so rebuild must set
// those first.
QString AudioMixer::currentPrefixKey() const
{
    const AppSettings& settings = engine_.store().settings;
    QString prefix;
    prefix += outputsVisible_ ? QLatin1Char('O') : QLatin1Char('o');
    prefix += inputsVisible_ ? QLatin1Char('I') : QLatin1Char('i');
    prefix += settings.audioOutputs.showAllBusButtons ? QLatin1Char('a') : QLatin1Char('-');
    prefix += stripSize_;
    prefix += QString::number(scaled(168, scale_));
    for (const AudioBusId bus : kAudioBuses)
        prefix += busHasOutput(settings, bus.letter()) ? QChar::fromLatin1(bus.letter()) : QLatin1Char('-');
    return prefix;
}

// Adds each listed input's key in order, with a "c" when collapsed: inputs k1 and collapsed k2
// give "|k1|k2c". With the outputs shown, a collapsed master and a collapsed bus A on a device add
// "McA". Titles and levels are not in it, so they never cause a rebuild.
QString AudioMixer::currentLayoutKey(const QString& prefix) const
{
    const Store& store = engine_.store();
    QString key = prefix;
    for (const InputState& input : store.state.inputs) {
        if (!selectedForMixer(input, store.state, store.settings))
            continue;
        key += QLatin1Char('|') + QString::fromStdString(input.key);
        if (input.audio.stripCollapsed)
            key += QLatin1Char('c');
    }
    if (outputsVisible_) {
        key += stripCollapsedPref(store.settings, "M") ? QStringLiteral("Mc") : QStringLiteral("M");
        for (const AudioBusId bus : kAudioBuses)
            if (busHasOutput(store.settings, bus.letter()) && stripCollapsedPref(store.settings, bus.letterText()))
                key += QChar::fromLatin1(bus.letter());
    }
    return key;
}

void AudioMixer::rebuild()
{
    const Store& store = engine_.store();
    stripSize_ = mixerStripSize(store.settings);
    scale_ = mixerScale(stripSize_);
    const QString prefix = currentPrefixKey();
    const QString layout = currentLayoutKey(prefix);
    // Many changes end here, and the caller's refresh of the strips does the rest.
    if (layout == layoutKey_)
        return;
    layoutKey_ = layout;
    prefixKey_ = prefix;
    // A strip is built for its size alone: bus routing, the section
    // switches and "Show all Bus Buttons" reach it through its refresh (its
    // bus buttons have their own key). So while the size stays, uncollapsed
    // input strips and output strips collapsed as before are kept: a bus
    // routed to a device adds its strip and moves nothing else out of the
    // flow, not even for a turn.
    const bool sameSize = builtSize_ == stripSize_;
    // Both maps stay empty after a change of size, so every old strip is then retired and made
    // anew.
    builtSize_ = stripSize_;
    std::map<std::string, Strip*> kept;
    std::map<std::string, Strip*> keptOutputs;
    if (sameSize)
        for (const Entry& entry : entries_) {
            if (!entry.strip)
                continue;
            // A collapsed input strip is never kept. One that gets expanded is retired below and
            // made again at full size.
            if (entry.kind == Strip::Kind::Input && !entry.strip->collapsed())
                kept[entry.name] = entry.strip;
            else if (entry.kind != Strip::Kind::Input &&
                     entry.strip->collapsed() == stripCollapsedPref(store.settings, entry.name))
                keptOutputs[entry.name] = entry.strip;
        }
    // Old tabs are always replaced. Kept strips are left alone here: they are either taken over by
    // a new entry or retired at the end, so no strip is retired twice.
    for (const Entry& entry : entries_)
        if (entry.tab ||
            (entry.strip && !(entry.kind == Strip::Kind::Input ? kept : keptOutputs).contains(entry.name)))
            builder_->retire(entry.tab ? static_cast<QWidget*>(entry.tab) : entry.strip);
    entries_.clear();

    const auto tab = [this](const char* text, bool open, const char* hideTip, const char* showTip, bool outputs) {
        entries_.push_back({.tab = makeTab(QString::fromLatin1(text), open, QString::fromLatin1(hideTip),
                                           QString::fromLatin1(showTip), outputs)});
    };
    // The output strips, as many as there are buses at most, are made at
    // once: the input strips after them do not move while they are made.
    const auto output = [this, &keptOutputs](Strip::Kind kind, const std::string& name) {
        Strip* strip = nullptr;
        // Erased once taken, so what is left in the map afterwards is no longer wanted.
        if (const auto found = keptOutputs.find(name); found != keptOutputs.end()) {
            strip = found->second;
            keptOutputs.erase(found);
        }
        if (!strip)
            strip = makeStrip(container_, engine_, kind, name, scale_);
        entries_.push_back({.kind = kind, .name = name, .strip = strip});
    };
    tab("OUTPUTS", outputsVisible_, "Hide the output strips", "Show the output strips", true);
    if (outputsVisible_) {
        output(Strip::Kind::Master, "M");
        for (const AudioBusId bus : kAudioBuses)
            if (busHasOutput(store.settings, bus.letter()))
                output(Strip::Kind::Bus, bus.letterText());
    }
    tab("INPUTS", inputsVisible_, "Hide the input strips", "Show the input strips", false);
    if (inputsVisible_) {
        for (const InputState& input : store.state.inputs) {
            if (!selectedForMixer(input, store.state, store.settings))
                continue;
            Entry entry{.kind = Strip::Kind::Input, .name = input.key};
            // An expanded strip whose input is now collapsed stays in the map and is retired
            // below; its new entry waits for buildNext.
            if (const auto found = kept.find(input.key); found != kept.end() && !input.audio.stripCollapsed) {
                entry.strip = found->second;
                kept.erase(found);
            }
            entries_.push_back(std::move(entry));
        }
    }
    // What no entry took over: inputs removed, filtered out, newly collapsed or in a folded
    // section.
    for (const auto& [key, strip] : kept)
        builder_->retire(strip);
    // The same for buses that lost their device and for a folded output section.
    for (const auto& [name, strip] : keptOutputs)
        builder_->retire(strip);
    // The entries are new, so the search for missing strips starts over. The builder is told how
    // many there are: five inputs with three kept strips make two.
    unbuilt_ = 0;
    builder_->start(std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                              [](const Entry& e) { return !e.tab && !e.strip; })));
}

// Makes one strip per call and returns false when none is missing. The index only moves forward
// between rebuilds, so a whole build passes over the entries once.
bool AudioMixer::buildNext()
{
    while (unbuilt_ < entries_.size() && (entries_[unbuilt_].tab || entries_[unbuilt_].strip))
        ++unbuilt_;
    if (unbuilt_ == entries_.size())
        return false;
    Entry& entry = entries_[unbuilt_];
    entry.strip = makeStrip(container_, engine_, entry.kind, entry.name, scale_);
    return true;
}

// Can run with part of the strips still missing: those are skipped and the rest keep the order of
// the entries.
void AudioMixer::place()
{
    // Deleting a layout item leaves its widget alive, so the same widgets can be added again
    // below.
    while (QLayoutItem* item = flow_->takeAt(0))
        delete item;
    // Rebuilt together with the flow, so retired strips drop out of the refreshes.
    strips_.clear();
    bool whole = true;
    for (const Entry& entry : entries_) {
        QWidget* widget = entry.tab ? static_cast<QWidget*>(entry.tab) : entry.strip;
        whole = whole && widget;
        if (!widget)
            continue;
        flow_->addWidget(widget);
        if (entry.strip)
            strips_.push_back(entry.strip);
    }
    // Shown only after all are in the flow, and before the width is measured, since a hidden
    // widget's item counts as empty there.
    for (int i = 0; i < flow_->count(); ++i)
        flow_->itemAt(i)->widget()->show();
    fitContents();
    // The docked panel's width follows the whole set, not each slice of it.
    if (whole)
        announceWidth();
}

bool AudioMixer::building() const { return builder_->busy(); }

void AudioMixer::setSliceLimits(const SliceLimits& limits) { builder_->setLimits(limits); }

// Tabs are made anew at each rebuild, which is how they follow the scale and the open state.
VTab* AudioMixer::makeTab(const QString& text, bool open, const QString& hideTip, const QString& showTip, bool outputs)
{
    auto* tab = new VTab(text, container_);
    tab->setFixedSize(scaled(20, scale_), scaled(168, scale_));
    tab->expanded = open;
    tab->setToolTip(open ? hideTip : showTip);
    connect(tab, &VTab::clicked, this, outputs ? &AudioMixer::toggleOutputs : &AudioMixer::toggleInputs);
    return tab;
}

void AudioMixer::toggleOutputs()
{
    outputsVisible_ = !outputsVisible_;
    // An empty key never equals a real one, so the rebuild is certain to go through.
    layoutKey_.clear();
    rebuild();
}

void AudioMixer::toggleInputs()
{
    inputsVisible_ = !inputsVisible_;
    layoutKey_.clear();
    rebuild();
}

// The scroll area resizes its content to the viewport, so the wrapped height has to be a minimum,
// or the rows would be squeezed instead of scrolled. The width is held to at least 1 for a
// viewport that has none yet.
void AudioMixer::fitContents()
{
    container_->setMinimumHeight(flow_->heightForWidth(std::max(1, scroll_->viewport()->width())));
    flow_->invalidate();
}

// The width of all items in a single row. With a gap of 3, items of 20, 60 and 60 give 149, less
// the last gap 146; the scroll bar and a fixed margin are added. Docked, the 30 has room for the
// 20 wide button, the spacing of 4 and the side margins of 2 each.
void AudioMixer::announceWidth()
{
    int width = 0;
    int items = 0;
    for (int i = 0; i < flow_->count(); ++i) {
        QLayoutItem* item = flow_->itemAt(i);
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + flow_->gap;
        ++items;
    }
    if (items > 0)
        width -= flow_->gap;
    width = std::max(0, width) + scroll_->verticalScrollBar()->sizeHint().width() + (detached_ ? 6 : 30);
    // The signal is sent for a new width only, so a listener that resizes the panel is not called
    // again for the same one.
    if (width == preferredWidth_)
        return;
    preferredWidth_ = width;
    Q_EMIT preferredWidthChanged(width);
}

bool AudioMixer::eventFilter(QObject* watched, QEvent* event)
{
    // A new width can wrap the strips into another number of rows, which changes the height
    // needed.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitContents();
    return QWidget::eventFilter(watched, event);
}

void AudioMixer::contextMenuEvent(QContextMenuEvent* event)
{
    Store& store = engine_.store();
    // The menu lives on the stack and is made for each opening, so its check marks come from the
    // current settings. Its actions are connected with the menu as context and end with it; exec
    // returns only when it closes.
    QMenu menu;
    QMenu* sizes = menu.addMenu(QStringLiteral("Strip Size"));
    struct SizeEntry {
        const char* title;
        const char* value;
    };
    static constexpr SizeEntry kSizes[] = {{"Compact (vMix)", "Compact"}, {"Large", "Large"}};
    for (const SizeEntry& entry : kSizes) {
        QAction* action = sizes->addAction(QString::fromLatin1(entry.title));
        action->setCheckable(true);
        const QString value = QString::fromLatin1(entry.value);
        action->setChecked(stripSize_ == value);
        connect(action, &QAction::triggered, &menu, [&store, value] { setMixerStripSize(store, value); });
    }
    QAction* showAll = menu.addAction(QStringLiteral("Show all Bus Buttons"));
    showAll->setCheckable(true);
    showAll->setChecked(store.settings.audioOutputs.showAllBusButtons);
    connect(showAll, &QAction::triggered, &menu, [&store](bool checked) {
        store.patchSettings([checked](AppSettings& settings) { settings.audioOutputs.showAllBusButtons = checked; });
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Audio Recorder…") + newFeatureSuffix("audioRecorder"), &menu, [this] {
        // Marked as seen even when no recorder link is set.
        markFeatureSeen("audioRecorder");
        if (links_.toggleRecorder)
            links_.toggleRecorder();
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Restore all collapsed strips"), &menu, [&store] {
        // The collapsed state lives in two places: the output strips' in the settings and the
        // input strips' in the show. Both are reset, and each change reaches rebuild through the
        // store's signals.
        setMixerPref(store, "collapsed", Json::object());
        store.patch(
            [](ProductionState& show) {
                for (InputState& input : show.inputs)
                    input.audio.stripCollapsed = false;
            },
            true);
    });
    menu.exec(event->globalPos());
}

}  // namespace kvn
