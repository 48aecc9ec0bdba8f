/*
 * Builds the Network Test window and turns a measured upload into a table of the stream formats it
 * can carry. The controls do no measuring: the start button and the monitor switch run named
 * engine functions, while the server and the minutes are written straight to the settings. Results
 * come back through the shared Tester, whose signals make refreshNetworkTest redraw the labels
 * from its current state. The window therefore keeps no result of its own, and opening it in the
 * middle of a test, or after one, shows the right state at once.
 */
#include "ui/tools/net_test_window.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "ui/kit/new_features.h"
#include "ui/tools/net_tester.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

// Video bitrates in Mbps without headroom; bandwidthTable adds that itself and lists the rows in
// this order.
constexpr StreamFormatNeed kStreamFormats[] = {
    {"4K (2160p) 60 fps", 35}, {"4K (2160p) 30 fps", 25}, {"1440p 60 fps", 18}, {"1080p 60 fps", 9},
    {"1080p 30 fps", 6},       {"720p 60 fps", 4.5},      {"720p 30 fps", 3},   {"480p 30 fps", 1.5},
};

// Headroom a stream wants above its bitrate.
constexpr double kHeadroom = 1.4;
// Kept apart because setStyleSheet replaces the whole sheet: refreshNetworkTest has to repeat this
// part when it adds a colour.
constexpr char kStatusStyle[] = "font-weight:700;font-size:14px;";

// The QPointer turns null when the window is deleted, so the slot cannot dangle between two
// openings.
QPointer<Window>& netTestWindow()
{
    static QPointer<Window> window;
    return window;
}

// Runs an engine function by its name. Whatever tryExecute reports is ignored; the outcome reaches
// the window through the Tester's signals or the settings.
void runFunction(Engine& engine, const char* name)
{
    FunctionCall call;
    call.params["Function"] = name;
    engine.tryExecute(call);
}

QString serverTip()
{
    return QStringLiteral("Yandex: the Internetometer's servers in Russia (%1); Cloudflare: the Cloudflare speed "
                          "test (%2).\nOr the address of another server with the same /__down and /__up. When the "
                          "chosen one does not answer, the other is tried.")
        .arg(probeListUrl(), cloudflareServer());
}

QLabel* hintLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    return label;
}

}  // namespace

// The span views a static array, so callers may keep it.
std::span<const StreamFormatNeed> streamFormatNeeds() { return kStreamFormats; }

// `streamKbps` here is a number and hides the function of the same name, which refreshNetworkTest
// calls to get it.
QString bandwidthTable(double uploadMbps, int streamKbps)
{
    QString rows;
    for (const StreamFormatNeed& format : kStreamFormats) {
        // With 10 Mbps of upload, 720p 60 fps needs 4.5 x 1.4 = 6.3 and fits; 1080p 60 fps needs
        // 12.6 but at least has its bare 9, so it is tight; 1440p 60 fps at 18 is too much.
        const bool fits = uploadMbps >= kHeadroom * format.mbps;
        const bool tight = !fits && uploadMbps >= format.mbps;
        rows += QStringLiteral("<tr><td style='padding-right:14px'>%1</td><td style='padding-right:14px'>%2 Mbps "
                               "video</td><td style='color:%3'>%4</td></tr>")
                    .arg(QString::fromUtf8(format.name))
                    .arg(format.mbps, 0, 'f', 1)
                    .arg(fits ? QStringLiteral("#2EB82E") : tight ? QStringLiteral("#E8A000") : QStringLiteral("#D33"),
                         fits    ? QStringLiteral("fits")
                         : tight ? QStringLiteral("tight (no headroom)")
                                 : QStringLiteral("too much"));
    }
    QString text = QStringLiteral("<table>") + rows + QStringLiteral("</table>");
    // Left out when no bitrate is set. This line has no "tight" step: an 8 Mbps stream wants 11.2,
    // so 10 Mbps of upload already reads as needing more.
    if (streamKbps >= 1) {
        const double need = streamKbps / 1000.0;
        text += QStringLiteral("<p>Your stream setting: %1 Mbps → %2</p>")
                    .arg(need, 0, 'f', 1)
                    .arg(uploadMbps >= kHeadroom * need ? QStringLiteral("<span style='color:#2EB82E'>fits</span>")
                                                        : QStringLiteral("<span style='color:#D33'>needs more upload</span>"));
    }
    text += QStringLiteral("<p style='color:#AEB4BA'>Upload is what matters for streaming; keep about 40 % above the "
                           "stream bitrate. Several destinations at once need the sum. SRT / RTMP over a shaky line: "
                           "lower the bitrate before the resolution.</p>");
    return text;
}

void refreshNetworkTest(Engine& engine, QPushButton* start, QLabel* status, QLabel* results)
{
    const Tester& tester = Tester::instance();
    // The Tester is shared, so a test the monitor started disables the button too.
    start->setEnabled(!tester.running());
    if (tester.running()) {
        // The table of the previous test stays in place until this one ends.
        status->setText(tester.progressText());
        return;
    }
    const NetResult& last = tester.last();
    // An end time of 0 means that no test has finished yet.
    if (last.at == 0) {
        status->clear();
        results->clear();
        return;
    }
    QString text = resultSummary(last);
    if (!tester.testedWith().isEmpty())
        text += QLatin1Char('\n') + tester.testedWith();
    status->setText(text);
    status->setStyleSheet(QString::fromLatin1(kStatusStyle) +
                          QStringLiteral("color:%1;").arg(last.error.isEmpty() ? "#FFFFFF" : "#FF5050"));
    // The table needs an upload figure: a failed test, or one with a negative upload, shows its
    // summary alone.
    if (last.error.isEmpty() && last.upMbps >= 0)
        results->setText(bandwidthTable(last.upMbps, streamKbps(engine.store())));
    else
        results->clear();
}

void openNetworkTest(Engine& engine)
{
    QPointer<Window>& slot = netTestWindow();
    // A visible window is closed, which makes the call a toggle. Otherwise a new one is built and
    // takes over the slot.
    if (slot && slot->isVisible()) {
        slot->close();
        return;
    }
    markFeatureSeen("networkTest");
    Store& store = engine.store();
    const OptionsSettings& options = store.settings.options;
    auto* window = new Window(QStringLiteral("Network Test"), 620, 0, nullptr, true);
    slot = window;
    QVBoxLayout* body = window->bodyLayout;

    body->addWidget(hintLabel(QStringLiteral("Measures the connection of this computer: latency, download and upload "
                                             "against a speed-test server (random data only). About 20 seconds; "
                                             "streams keep running.")));
    auto* serverRow = new QHBoxLayout;
    auto* serverLabel = new QLabel(QStringLiteral("Server"));
    serverLabel->setFixedWidth(60);
    auto* server = new QComboBox;
    server->setEditable(true);
    server->addItems({QStringLiteral("Yandex"), QStringLiteral("Cloudflare")});
    // Set before the signals are connected further down, so filling in the stored values does not
    // write them back to the settings.
    server->setCurrentText(QString::fromStdString(options.netTestServer));
    server->setToolTip(serverTip());
    serverRow->addWidget(serverLabel);
    serverRow->addWidget(server, 1);
    body->addLayout(serverRow);

    auto* start = new QPushButton(QStringLiteral("Start Test"));
    start->setMinimumHeight(30);
    body->addWidget(start);
    auto* status = new QLabel;
    status->setWordWrap(true);
    status->setStyleSheet(QString::fromLatin1(kStatusStyle));
    body->addWidget(status);
    auto* results = new QLabel;
    results->setTextFormat(Qt::RichText);
    results->setWordWrap(true);
    body->addWidget(results);

    auto* monitorRow = new QHBoxLayout;
    auto* monitor = new QCheckBox(QStringLiteral("Network Monitor in the status bar, every"));
    monitor->setChecked(options.netMonitor);
    auto* minutes = new QSpinBox;
    minutes->setRange(1, 240);
    minutes->setSuffix(QStringLiteral(" min"));
    // The same limits as the monitor applies, so the box shows the period really in use even when
    // the stored number is out of range.
    minutes->setValue(std::clamp(options.netMonitorMinutes, 1, 240));
    monitorRow->addWidget(monitor);
    monitorRow->addWidget(minutes);
    monitorRow->addStretch(1);
    body->addLayout(monitorRow);
    body->addWidget(hintLabel(QStringLiteral("A short upload test (about 5 s); the status bar shows the upload, green "
                                             "when it carries the stream bitrate with headroom.")));
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    // Fires on each edit of the text, not just on a choice from the list, so a typed address is
    // stored as it grows. `window` as the context drops the connection when the window is
    // destroyed; `store` is held by reference and must outlive it.
    QObject::connect(server, &QComboBox::currentTextChanged, window, [&store](const QString& text) {
        const QString trimmed = text.trimmed();
        // A blank field stores the default server, so the setting is not left empty; the field
        // itself stays blank.
        const std::string value = trimmed.isEmpty() ? std::string(kYandexServer) : trimmed.toStdString();
        if (store.settings.options.netTestServer != value)
            store.patchSettings([&value](AppSettings& s) { s.options.netTestServer = value; });
    });
    QObject::connect(start, &QPushButton::clicked, window, [&engine] { runFunction(engine, "NetworkTest"); });
    QObject::connect(monitor, &QCheckBox::toggled, window, [&engine](bool on) {
        runFunction(engine, on ? "NetworkMonitorOn" : "NetworkMonitorOff");
    });
    // The box's range keeps what is stored within 1 to 240.
    QObject::connect(minutes, &QSpinBox::valueChanged, window, [&store](int value) {
        store.patchSettings([value](AppSettings& s) { s.options.netMonitorMinutes = value; });
    });
    // Holds plain pointers to widgets inside the window. That works because both connections below
    // have the window as context and end with it.
    auto refresh = [&engine, start, status, results] { refreshNetworkTest(engine, start, status, results); };
    Tester& tester = Tester::instance();
    QObject::connect(&tester, &Tester::progress, window, refresh);
    QObject::connect(&tester, &Tester::finished, window, refresh);
    // The signals tell of later changes alone; this call shows a test already running or the last
    // result.
    refresh();

    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kvn
