/*
 * Assembles the Audio Settings window of a strip from a table of pages and remembers the open
 * windows by strip key. An opening request first looks for a visible window to raise; failing
 * that, it checks that the strip exists, then builds, records and shows a new one. While building,
 * one shared context goes to the builder of each page that suits the strip, and the meter column
 * and the bottom strip follow. The list of page titles passes through the same table and filter as
 * the window, so the two agree.
 */
#include "ui/audiomixer/audio_settings_window.h"

#include "audio/audio_engine.h"
#include "audio/strip_meters.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/store.h"
#include "ui/audiomixer/bus_mixer_page.h"
#include "ui/audiomixer/channel_pages.h"
#include "ui/audiomixer/dynamics_pages.h"
#include "ui/audiomixer/eq_page.h"
#include "ui/audiomixer/general_page.h"
#include "ui/audiomixer/meter_block.h"
#include "ui/audiomixer/output_block.h"
#include "ui/audiomixer/plugin_page.h"
#include "ui/audiomixer/strip_keys.h"
#include "ui/kit/buttons.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace kvn {

namespace {

// What a page builder gets.
struct StripPageContext {
    Engine& engine;
    std::string key;
    TabbedWindow* window;
    // Null when there is no audio engine. The pages' callbacks may hold copies, so the meters live
    // as long as their last user.
    std::shared_ptr<StripMeters> meters;
};

using PageBuilder = QWidget* (*)(const StripPageContext&);

// The title callback holds a guarded pointer, so a call that comes after the window's deletion
// does nothing.
QWidget* generalPage(const StripPageContext& c)
{
    QPointer<TabbedWindow> window = c.window;
    return buildGeneralPage(c.engine.store(), c.key, [window](const QString& title) {
        if (window)
            window->setWindowTitle(title);
    });
}

QWidget* compressorPage(const StripPageContext& c)
{
    return buildCompressorPage(c.engine.store(), c.key, c.meters);
}

QWidget* gatePage(const StripPageContext& c)
{
    return buildGatePage(c.engine.store(), c.key, c.meters);
}

QWidget* pluginsPage(const StripPageContext& c)
{
    return buildPluginsPage(c.engine.store(), c.key);
}

QWidget* eqPage(const StripPageContext& c)
{
    return buildEqPage(c.engine.store(), c.key, c.meters);
}

QWidget* channelMixerPage(const StripPageContext& c)
{
    return buildChannelMixerPage(c.engine, c.key, c.meters);
}

QWidget* channelMatrixPage(const StripPageContext& c)
{
    return buildChannelMatrixPage(c.engine, c.key);
}

QWidget* busMixerPage(const StripPageContext& c)
{
    return buildBusMixerPage(c.engine, c.key);
}

struct StripPage {
    const char* title;
    bool inputsOnly;
    // A plain function pointer, so a page builder can capture nothing and has to find all it needs
    // in the StripPageContext.
    PageBuilder build;  // null: a page this build does not have yet (it keeps its place)
};

// The order here is the order of the tabs and of audioSettingsPages(). The flag marks the pages
// that only inputs get.
const StripPage kStripPages[] = {
    {"General", false, generalPage},
    {"Plugins", false, pluginsPage},
    {"EQ", false, eqPage},
    {"Compressor", false, compressorPage},
    {"Noise Gate", false, gatePage},
    {"Channel Mixer", true, channelMixerPage},
    {"Channel Matrix", true, channelMatrixPage},
    {"Bus Mixer", true, busMixerPage},
};

// A key that isInputStrip() rejects gets the first five pages, General to Noise Gate; an input's
// key adds the last three, eight in all.
bool shownFor(const StripPage& page, const std::string& key)
{
    return page.build && (!page.inputsOnly || isInputStrip(key));
}

// Entries are not removed when a window closes: the guarded pointer turns null at the deletion,
// and the next opening of that key overwrites it. The map thus grows by at most one entry per
// strip key.
std::map<std::string, QPointer<TabbedWindow>>& openWindows()
{
    static std::map<std::string, QPointer<TabbedWindow>> windows;
    return windows;
}

QWidget* bottomStrip(Engine& engine, const std::string& key, TabbedWindow* window)
{
    auto* strip = new QWidget;
    // Scoped to the strip itself, so its combo boxes keep their own look.
    strip->setObjectName(QStringLiteral("audioOutputStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#audioOutputStrip{background:#0A0F14;} QCheckBox{color:#D8DADD;}"));
    auto* box = new QHBoxLayout(strip);
    box->setContentsMargins(10, 6, 10, 6);
    // The two rows exclude each other: a key that names a bus gets the output device controls,
    // another key the headphones row.
    if (stripBus(key))
        box->addWidget(buildOutputBlock(engine, key, AudioEngine::outputDevices()));
    else
        box->addWidget(buildHeadphonesRow(engine, key));
    box->addStretch(1);
    auto* close = new Btn(QStringLiteral("Close"), QString());
    close->setMinimumWidth(80);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    box->addWidget(close);
    return strip;
}

TabbedWindow* buildWindow(Engine& engine, const std::string& key)
{
    Store& store = engine.store();
    AudioEngine* audio = engine.devices().audioEngine();
    // Looked up once per window. A null result is passed on as it is, so whatever draws levels has
    // to cope with having no meters.
    std::shared_ptr<StripMeters> meters = audio ? audio->meters(stripMeterName(key)) : nullptr;
    auto* window = new TabbedWindow(QStringLiteral("Audio Settings - ") + stripTitle(store, key), 1000, 560,
                                    MainWindow::instance(), true, false);
    window->hideFooter();

    const StripPageContext context{engine, key, window, meters};
    for (const StripPage& page : kStripPages)
        if (shownFor(page, key))
            window->addPage(QString::fromLatin1(page.title), page.build(context), QString());

    // Relies on the body layout's first item being a horizontal box layout. The cast does not
    // check this, so a change to the arrangement inside TabbedWindow has to be matched here.
    auto* mainRow = static_cast<QHBoxLayout*>(window->bodyLayout->itemAt(0)->layout());
    // The mute state is asked for through a callback that reads the store at each call, so the
    // column does not keep a copy that could go stale.
    mainRow->addWidget(new MeterBlock(meters, [&store, key] { return stripMuted(store, key); }, &engine, window->body));
    window->bodyLayout->addWidget(bottomStrip(engine, key, window));
    // Enter in a spin box or a name ends the edit; it presses no Reset or Close.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    return window;
}

}  // namespace

QStringList audioSettingsPages(const std::string& stripKey)
{
    QStringList titles;
    for (const StripPage& page : kStripPages)
        if (shownFor(page, stripKey))
            titles << QString::fromLatin1(page.title);
    return titles;
}

// Null for a key never opened and for a window already deleted. A closed window whose deletion is
// still pending is returned, which is why openAudioSettings() also asks whether it is visible.
TabbedWindow* audioSettingsWindow(const std::string& stripKey)
{
    const auto found = openWindows().find(stripKey);
    return found != openWindows().end() ? found->second.data() : nullptr;
}

void openAudioSettings(Engine& engine, const std::string& stripKey)
{
    // A closed window waiting for its deletion counts as gone.
    if (TabbedWindow* open = audioSettingsWindow(stripKey); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Checked only when a window must be built, so an open one can still be raised without this
    // test.
    if (!stripExists(engine.store(), stripKey))
        return;
    TabbedWindow* window = buildWindow(engine, stripKey);
    // Replaces any earlier entry for the key, including one for a closed window still awaiting
    // deletion; from here on lookups find the new window.
    openWindows()[stripKey] = window;
    window->show();
}

}  // namespace kvn
