// The Settings window's refreshAll, which runs after every edit (every
// keystroke in a line): with every page of this build shown (Display,
// Outputs, External Output, Alerts, About), and with one more page of 400
// bound controls of every binder kind, the size the full set of pages
// reaches; beside the floor of one empty
// refresher called the same way. The Shortcuts page's refresh with 2,000
// shortcuts (aim: under 20 ms), run by a settings patch as every change
// runs it, beside one table row updated alone. Needs an X display:
// xvfb-run -a env QT_QPA_PLATFORM=xcb build-bench/bench/bench_settings
#include "model/control_settings.h"
#include "model/store.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace kvn {
namespace {

Store& benchStore()
{
    static Store store;
    return store;
}

std::unique_ptr<SettingsWindow> windowWithPages()
{
    auto window = std::make_unique<SettingsWindow>(benchStore());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QStringList titles;
    for (const TabbedWindow::TabEntry& tab : window->tabs)
        titles << tab.title;
    for (const QString& title : titles)
        window->showTab(title);
    return window;
}

// 50 rows of eight bound controls, every second one advanced-only.
void addBoundPage(SettingsWindow& window)
{
    auto* page = new QWidget(window.body);
    auto* layout = new QVBoxLayout(page);
    for (int i = 0; i < 50; ++i) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->addWidget(window.chk("Check", [](AppSettings& s) -> bool& { return s.options.confirmExit; }));
        rowLayout->addWidget(window.cmb({"Normal", "Widescreen", "Anamorphic"},
                                        [](AppSettings& s) -> std::string& { return s.display.aspect; }, 90));
        rowLayout->addWidget(window.cmbData(
            [] { return std::vector<std::pair<QString, QString>>{{"Output", "Output"}, {"Preview", "Preview"}}; },
            [](AppSettings& s) -> std::string& { return s.outputs.slots[0].source; }, 90, {}, " (no such input)"));
        rowLayout->addWidget(window.spin(0, 65535, [](AppSettings& s) -> int& { return s.web.port; }, 70));
        rowLayout->addWidget(
            window.dspin(0, 5000, 1, 0, [](AppSettings& s) -> double& { return s.options.ftbDuration; }, 70));
        rowLayout->addWidget(window.line([](AppSettings& s) -> std::string& { return s.web.username; }, 90, false, {}));
        rowLayout->addWidget(window.tog([](AppSettings& s) -> bool& { return s.outputs.slots[0].ndi; }, "NDI", {}, 40));
        rowLayout->addWidget(window.swatch([](AppSettings& s) -> std::string& { return s.display.previewColour; }));
        if (i % 2)
            window.showIf(row, [](const AppSettings& s) { return s.showAdvanced; });
        layout->addWidget(row);
    }
    window.bodyLayout->addWidget(page);
    window.refreshAll();
}

void BM_RefreshShownPages(benchmark::State& state)
{
    const auto window = windowWithPages();
    for (auto _ : state)
        window->refreshAll();
}
BENCHMARK(BM_RefreshShownPages)->Unit(benchmark::kMicrosecond);

void BM_RefreshWith400BoundControls(benchmark::State& state)
{
    const auto window = windowWithPages();
    addBoundPage(*window);
    for (auto _ : state)
        window->refreshAll();
}
BENCHMARK(BM_RefreshWith400BoundControls)->Unit(benchmark::kMicrosecond);

// The floor: the list walk alone, one empty refresher.
void BM_OneEmptyRefresher(benchmark::State& state)
{
    std::vector<std::function<void()>> refreshers{[] {}};
    for (auto _ : state) {
        for (std::size_t i = 0; i < refreshers.size(); ++i)
            refreshers[i]();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OneEmptyRefresher)->Unit(benchmark::kMicrosecond);

// A window on the Shortcuts page over 2,000 shortcuts of every device kind.
std::unique_ptr<SettingsWindow> shortcutsWindow(Store& store)
{
    store.setSettingsSaveDelay(3600 * 1000);
    store.patchSettings([](AppSettings& s) {
        const char* keys[] = {"F1", "MIDINoteOn", "JoystickButtonDown", "SurfaceF1"};
        for (int i = 0; i < 2000; ++i) {
            Shortcut shortcut;
            shortcut.id = "s" + std::to_string(i);
            shortcut.key = keys[i % 4];
            shortcut.modifiers = {"Ctrl"};
            shortcut.fn = "Cut";
            shortcut.input = std::to_string(i % 10);
            shortcut.duration = i % 3 ? 0 : 500;
            s.shortcuts.push_back(shortcut);
        }
    });
    auto window = std::make_unique<SettingsWindow>(store);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->showTab("Shortcuts");
    return window;
}

void BM_ShortcutsPageRefresh2000(benchmark::State& state)
{
    Store store;
    const auto window = shortcutsWindow(store);
    for (auto _ : state)
        store.patchSettings([](AppSettings&) {});
}
BENCHMARK(BM_ShortcutsPageRefresh2000)->Unit(benchmark::kMillisecond);

// The floor: one row's six cells set again.
void BM_OneShortcutRowUpdate(benchmark::State& state)
{
    Store store;
    const auto window = shortcutsWindow(store);
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("shortcutsTable"));
    int n = 0;
    for (auto _ : state) {
        const QString text = QString::number(++n);
        for (int column = 0; column < 6; ++column)
            table->item(0, column)->setText(text);
    }
}
BENCHMARK(BM_OneShortcutRowUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvn
