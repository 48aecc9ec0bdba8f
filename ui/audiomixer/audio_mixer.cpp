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

bool selectedForMixer(const InputState& input, const ProductionState& show, const AppSettings& settings)
{
    if (!input.hasAudio || !input.audio.visibleInMixer)
        return false;
    const int filter = show.ui.categoryFilter;
    return !settings.audio.hideMixersByCategory || filter == 0 || input.category == filter;
}

}  // namespace

AudioMixer::AudioMixer(Engine& engine, bool detached, QWidget* parent, MixerLinks links)
    : QWidget(parent), engine_(engine), detached_(detached), links_(std::move(links))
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
    scroll_->viewport()->installEventFilter(this);
    layout->addWidget(scroll_, 1);

    Store& store = engine_.store();
    connect(&store, &Store::changed, this, [this] {
        rebuild();
        for (Strip* strip : strips_)
            strip->refresh();
    });
    connect(&store, &Store::settingsChanged, this, [this] {
        layoutKey_.clear();
        rebuild();
    });
    rebuild();
}

AudioMixer::~AudioMixer() = default;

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
    if (layout == layoutKey_)
        return;
    layoutKey_ = layout;
    const bool samePrefix = prefix == prefixKey_;
    prefixKey_ = prefix;

    std::map<std::string, Strip*> kept;
    if (samePrefix)
        for (Strip* strip : strips_)
            if (strip->kind() == Strip::Kind::Input && !strip->collapsed())
                kept[strip->name()] = strip;
    strips_.clear();
    while (QLayoutItem* item = flow_->takeAt(0)) {
        QWidget* widget = item->widget();
        const auto* strip = qobject_cast<Strip*>(widget);
        const bool keep = strip && kept.contains(strip->name()) && kept.at(strip->name()) == strip;
        if (widget && !keep) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    const auto addStrip = [this](Strip::Kind kind, const std::string& name) {
        auto* strip = new Strip(container_, engine_, kind, name, scale_);
        strip->build();
        strip->refresh();
        flow_->addWidget(strip);
        strips_.push_back(strip);
    };
    addTab(QStringLiteral("OUTPUTS"), outputsVisible_, QStringLiteral("Hide the output strips"),
           QStringLiteral("Show the output strips"), true);
    if (outputsVisible_) {
        addStrip(Strip::Kind::Master, "M");
        for (const AudioBusId bus : kAudioBuses)
            if (busHasOutput(store.settings, bus.letter()))
                addStrip(Strip::Kind::Bus, bus.letterText());
    }
    addTab(QStringLiteral("INPUTS"), inputsVisible_, QStringLiteral("Hide the input strips"),
           QStringLiteral("Show the input strips"), false);
    if (inputsVisible_) {
        for (const InputState& input : store.state.inputs) {
            if (!selectedForMixer(input, store.state, store.settings))
                continue;
            const auto found = kept.find(input.key);
            if (found != kept.end() && !input.audio.stripCollapsed) {
                flow_->addWidget(found->second);
                strips_.push_back(found->second);
                kept.erase(found);
            } else {
                addStrip(Strip::Kind::Input, input.key);
            }
        }
    }
    for (int i = 0; i < flow_->count(); ++i)
        if (QWidget* widget = flow_->itemAt(i)->widget())
            widget->show();
    for (const auto& [key, strip] : kept) {
        strip->hide();
        strip->deleteLater();
    }
    fitContents();
    announceWidth();
}

void AudioMixer::addTab(const QString& text, bool open, const QString& hideTip, const QString& showTip, bool outputs)
{
    auto* tab = new VTab(text, container_);
    tab->setFixedSize(scaled(20, scale_), scaled(168, scale_));
    tab->expanded = open;
    tab->setToolTip(open ? hideTip : showTip);
    connect(tab, &VTab::clicked, this, outputs ? &AudioMixer::toggleOutputs : &AudioMixer::toggleInputs);
    flow_->addWidget(tab);
}

void AudioMixer::toggleOutputs()
{
    outputsVisible_ = !outputsVisible_;
    layoutKey_.clear();
    rebuild();
}

void AudioMixer::toggleInputs()
{
    inputsVisible_ = !inputsVisible_;
    layoutKey_.clear();
    rebuild();
}

void AudioMixer::fitContents()
{
    container_->setMinimumHeight(flow_->heightForWidth(std::max(1, scroll_->viewport()->width())));
    flow_->invalidate();
}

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
    if (width == preferredWidth_)
        return;
    preferredWidth_ = width;
    Q_EMIT preferredWidthChanged(width);
}

bool AudioMixer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitContents();
    return QWidget::eventFilter(watched, event);
}

void AudioMixer::contextMenuEvent(QContextMenuEvent* event)
{
    Store& store = engine_.store();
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
        markFeatureSeen("audioRecorder");
        if (links_.toggleRecorder)
            links_.toggleRecorder();
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Restore all collapsed strips"), &menu, [&store] {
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
