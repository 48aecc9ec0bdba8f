/*
 * Builds the Zoom page of the Add Input dialog and the input it creates. The page is first shown
 * with whatever the plug-in probe knows and, if that is still running, shown again when it
 * answers. Both passes go through one lambda that sets the texts and, once the result is known and
 * a plug-in was found, asks for an update offer. Answers can arrive after the dialog has closed,
 * so the callbacks hold guarded pointers. The maker works apart from all this: it looks only at
 * the Zoom inputs that exist, not at the plug-in.
 */
#include "meetings/zoom/windows/add_input_page.h"

#include "meetings/zoom/installer_window.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/plugin_install.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/windows/setup_window.h"
#include "model/input_params.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::zoom {

namespace {

constexpr char kDownloadPage[] = "kavren.app/kavren/download";

// The page's note, in the colour of what it says.
void setNote(QLabel* note, const QString& text, const QString& colour)
{
    note->setText(text);
    note->setStyleSheet(QStringLiteral("background:%1;color:#fff;padding:7px 10px;font-size:12px;").arg(colour));
}

}  // namespace

std::vector<NewInput> newZoomInputs()
{
    Json params = Json::object();
    const std::vector<std::string> keys = zoomInputKeys();
    // Copying "meeting" is what puts the new input into the meeting the others share. Only the
    // first Zoom input is looked at; if it has no such entry, the new input is treated like the
    // first of the show.
    if (!keys.empty()) {
        const Json first = inputParams(keys.front());
        if (const auto meeting = first.find("meeting"); meeting != first.end())
            params["meeting"] = *meeting;
    }
    // The input does not exist yet at this point, so its key cannot be captured; the keys are read
    // again when the timer fires. If there is no Zoom input by then, nothing opens. The
    // application object is the context, so closing the page does not cancel the timer.
    if (!params.contains("meeting"))
        // The first Zoom input of the show: its set-up opens once the dialog added it.
        QTimer::singleShot(400, QCoreApplication::instance(), [] {
            const std::vector<std::string> now = zoomInputKeys();
            if (!now.empty())
                openSetup(now.back());
        });
    NewInput input;
    input.type = "Zoom";
    input.title = "Zoom";
    input.source.params = params;
    return {input};
}

QWidget* addInputPage(InputPageMaker& maker)
{
    // The error text is left untouched and the plug-in is not checked, so an input can be added
    // before the plug-in is installed.
    maker = [](QString&) { return newZoomInputs(); };
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    auto* wordmark = new QLabel(QStringLiteral("zoom"));
    wordmark->setObjectName(QStringLiteral("zoomWordmark"));
    wordmark->setStyleSheet(QStringLiteral("font-size:34px;font-weight:800;color:#2D8CFF;"));
    layout->addWidget(wordmark);

    // The probe runs beside the GUI thread: until it answers, the page says
    // so and then follows it.
    QLabel* note = noteLabel(QString(), QStringLiteral("#555555"));
    note->setObjectName(QStringLiteral("zoomNote"));
    layout->addWidget(note);
    auto* about = new QLabel(QStringLiteral(
        "Each Zoom input shows one participant's camera or screen share with their own audio. Add more Zoom inputs for "
        "more participants: they all join the same meeting. Kavren joins as a participant and sends a return feed (an "
        "output and an audio bus with an automatic mix-minus)."));
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("color:#555;font-size:12px;"));
    layout->addWidget(about);
    QLabel* status = hintLabel(QString());
    status->setObjectName(QStringLiteral("zoomPluginStatus"));
    layout->addWidget(status);

    auto* row = new QHBoxLayout;
    auto* installer = new QPushButton;
    QObject::connect(installer, &QPushButton::clicked, page, [] { openPluginInstaller(); });
    row->addWidget(installer);
    row->addStretch();
    layout->addLayout(row);

    QLabel* update = noteLabel(QString(), QStringLiteral("#B26B00"));
    update->hide();
    layout->addWidget(update);
    layout->addStretch();

    // The labels and the button are captured as plain pointers, so this may run only while the
    // page is alive; the probe callback below checks that first.
    const auto show = [note, status, installer, update](const PluginCaps& caps, bool pending) {
        status->setText(pluginStatusText());
        installer->setText(caps.found ? QStringLiteral("Zoom Plugin\u2026")
                                      : QStringLiteral("Download and Install the Zoom Plugin\u2026"));
        // Returning here also holds back the update request until the probe has answered.
        if (pending) {
            setNote(note, QStringLiteral("Looking for the Zoom Plugin\u2026"), QStringLiteral("#555555"));
            return;
        }
        // The order matters: a missing plug-in is reported before an empty SDK entry, which says
        // something only about a plug-in that was found.
        if (!caps.found)
            setNote(note,
                    QStringLiteral("Zoom Plugin for Kavren is not installed. It is a separate download (the Zoom Meeting "
                                   "SDK, about 300 MB): install it here or from %1. Click OK to add a Zoom input anyway.")
                        .arg(QLatin1String(kDownloadPage)),
                    QStringLiteral("#B3261E"));
        else if (caps.sdk.empty())
            setNote(note, QStringLiteral("This Zoom Plugin has no Zoom SDK: only simulated test meetings work."),
                    QStringLiteral("#B26B00"));
        else
            setNote(note, QStringLiteral("Click OK to add a Zoom input, then set up the meeting (right-click the input "
                                         "\u25b8 Zoom Setup)."),
                    QStringLiteral("#1F8B24"));
        // The offer may come after the page is gone, so the label is held by a QPointer, which
        // turns null when the label is deleted. The label stays hidden unless an update is
        // available at that moment.
        if (caps.found)
            fetchPluginOffer([note = QPointer<QLabel>(update)](const PluginOffer&) {
                if (!note || !pluginUpdateAvailable())
                    return;
                note->setText(QStringLiteral("Zoom Plugin ") + cachedPluginOffer().version +
                              QStringLiteral(" is available: Zoom Plugin\u2026 \u25b8 Update"));
                note->show();
            });
    };
    const PluginCaps caps = pluginCaps();
    const bool pending = probePending();
    show(caps, pending);
    // When the probe is over already, the first show() was final and no callback is registered.
    if (pending)
        whenProbed([guard = QPointer<QWidget>(page), show](const PluginCaps& probed) {
            // The page owns the widgets that show() touches, so guarding the page is enough for
            // all of them.
            if (guard)
                show(probed, false);
        });
    return page;
}

}  // namespace kvn::zoom
