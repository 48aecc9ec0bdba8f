/*
 * Shows a Zoom input's status and options as a settings page that follows the meeting and the
 * store. A timer calls refreshPage, which compares windowSignature() with the last one seen and
 * reloads the widgets only when it differs. In the other direction, a choice by the user goes
 * straight to the store, and the page picks it up at a later tick. PageState carries the widget
 * pointers between the two and is shared with the timer's callback.
 */
#include "meetings/zoom/windows/input_page.h"

#include "meetings/common/windows/input_tab.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/permission_texts.h"
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/windows/input_options.h"
#include "meetings/zoom/windows/manager_window.h"
#include "meetings/zoom/windows/setup_window.h"
#include "meetings/zoom/zoom_service.h"
#include "model/input_params.h"
#include "model/store.h"
#include "ui/kit/settings_widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace kvn::zoom {

namespace {

constexpr int kPagePollMs = 500;

// Owned by the timer's callback, so it goes with the page. The widget pointers do not own: the
// grid hands the widgets to the page.
struct PageState {
    std::string key;
    // All bits set is meant to match no real signature, so that the first refresh fills the page.
    std::uint64_t signature = ~std::uint64_t(0);
    QLabel* status = nullptr;
    QLabel* notice = nullptr;
    QComboBox* participant = nullptr;
    QComboBox* data = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* audio = nullptr;
    QComboBox* language = nullptr;
};

std::string paramOr(const Json& params, const char* key, const std::string& fallback)
{
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : fallback;
}

bool listOpen(const QComboBox* combo) { return combo->view() && combo->view()->isVisible(); }

// Selects the item whose data is exactly `value`, else the first.
void selectData(QComboBox* combo, const QString& value)
{
    // findData gives -1 for an unknown value, which becomes index 0: "First Participant" or
    // "Original Audio", the items with empty data.
    const int at = combo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(std::max(at, 0));
}

void refreshPage(PageState& page)
{
    const std::uint64_t signature = windowSignature();
    // The participant and language lists are cleared and refilled below, which would pull an open
    // list from under the user. The signature is not stored on this way out, so the next tick
    // tries again and no change is lost.
    if (signature == page.signature || listOpen(page.participant) || listOpen(page.language))
        return;
    page.signature = signature;
    const Json params = inputParams(page.key);
    const Participant shown = participantOf(page.key);
    const ServiceStatus status = serviceStatus();
    QString line = QString::fromStdString(status.statusText);
    // Id 0 means that no participant is being shown, and the status text then stands alone.
    if (shown.id != 0)
        line += QStringLiteral(" \u00b7 showing ") + QString::fromStdString(shown.name);
    page.status->setText(line);
    if (status.state == "connected" && !status.permitted) {
        page.notice->setText(QString::fromStdString(
            permissionHelpHtml(status.permissionReason, setupForInput(page.key).capture)));
        page.notice->show();
    } else {
        page.notice->hide();
    }

    // The blockers last until the function returns, so emptying and refilling a box sends no index
    // changes to listeners.
    const QSignalBlocker blockParticipant(page.participant);
    page.participant->clear();
    page.participant->addItem(QStringLiteral("First Participant"), QString());
    const std::vector<std::string> names = participantChoices();
    for (const std::string& name : names)
        page.participant->addItem(QString::fromStdString(name), QString::fromStdString(name));
    const std::string current = paramOr(params, "participant", {});
    // Without this extra item selectData would not find a participant who has left and would show
    // "First Participant", although the store still holds the name. Its data is the bare name,
    // without the suffix.
    if (!current.empty() && std::find(names.begin(), names.end(), current) == names.end())
        page.participant->addItem(QString::fromStdString(current) + QStringLiteral(" (not in the meeting)"),
                                  QString::fromStdString(current));
    selectData(page.participant, QString::fromStdString(current));

    const QSignalBlocker blockData(page.data);
    selectComboData(page.data, QString::fromStdString(paramOr(params, "data", "Video")));
    const QSignalBlocker blockResolution(page.resolution);
    selectComboData(page.resolution,
                    QString::fromStdString(paramOr(params, "resolution", setupForInput(page.key).resolution)));
    const QSignalBlocker blockAudio(page.audio);
    selectComboData(page.audio, QString::fromStdString(paramOr(params, "audio", "Isolated")));

    const QSignalBlocker blockLanguage(page.language);
    page.language->clear();
    page.language->addItem(QStringLiteral("Original Audio"), QString());
    for (const std::string& entry : languages())
        page.language->addItem(QString::fromStdString(entry), QString::fromStdString(entry));
    selectData(page.language, QString::fromStdString(paramOr(params, "language", {})));
}

QLabel* caption(const char* text) { return new QLabel(QString::fromUtf8(text)); }

}  // namespace

std::uint64_t windowSignature()
{
    // Shifting the serial by 20 bits keeps the two counters apart while the revision is below
    // 1048576: revision 5 and serial 3 give 3145733. A change of either then gives a new value.
    return std::uint64_t(serviceRevision()) ^ (Store::instance().serial() << 20);
}

QWidget* inputPage(const std::string& inputKey)
{
    QGridLayout* grid = nullptr;
    QWidget* widget = meeting::lightGridPage(grid);
    auto page = std::make_shared<PageState>();
    page->key = inputKey;
    page->status = new QLabel;
    page->status->setWordWrap(true);
    page->status->setObjectName(QStringLiteral("zoomStatus"));
    // Plain text shows a name containing markup literally instead of letting the label interpret
    // it.
    page->status->setTextFormat(Qt::PlainText);  // names come from the meeting
    page->notice = new QLabel;
    page->notice->setTextFormat(Qt::RichText);
    page->notice->setWordWrap(true);
    page->notice->setStyleSheet(
        QStringLiteral("background:#FFF4D6;color:#5A3E00;border:1px solid #E0B040;padding:6px 8px;"));
    page->notice->hide();
    page->participant = new QComboBox;
    // For this box, the resolution and the audio source, the item text is itself the value stored,
    // so rewording an item changes what is written.
    page->data = makeCombo({QStringLiteral("Video"), QStringLiteral("Share"), QStringLiteral("Auto")});
    QStringList resolutions;
    for (const std::string& choice : resolutionChoices())
        resolutions << QString::fromStdString(choice);
    page->resolution = makeCombo(resolutions);
    page->audio = makeCombo({QStringLiteral("Isolated"), QStringLiteral("Mixed"), QStringLiteral("Share")});
    page->language = new QComboBox;

    grid->addWidget(caption("Status"), 0, 0);
    grid->addWidget(page->status, 0, 1, 1, 2);
    grid->addWidget(page->notice, 1, 0, 1, 3);
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Participant Source", page->participant}, {"Video Type", page->data},
        {"Max Participant Resolution", page->resolution}, {"Audio Source", page->audio},
        {"Language", page->language},
    };
    // Status and notice take rows 0 and 1, the five options rows 2 to 6, the buttons row 7; row 8
    // takes the spare height.
    int row = 2;
    for (const auto& [title, combo] : rows) {
        grid->addWidget(caption(title), row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    auto* setup = new QPushButton(QStringLiteral("Zoom Setup\u2026"));
    auto* manager = new QPushButton(QStringLiteral("Zoom Manager"));
    buttons->addWidget(setup);
    buttons->addWidget(manager);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row + 1, 1);
    QObject::connect(setup, &QPushButton::clicked, widget, [key = inputKey] { openSetup(key); });
    QObject::connect(manager, &QPushButton::clicked, widget, [] { openManager(); });

    const std::string key = inputKey;
    // activated is emitted only for a choice by the user, so a refresh that sets the index does
    // not write back to the store.
    QObject::connect(page->participant, &QComboBox::activated, widget, [key, combo = page->participant](int i) {
        // The data is used because the text may carry " (not in the meeting)"; empty data selects
        // the first participant.
        setParticipant(key, combo->itemData(i).toString().toStdString());
    });
    const std::pair<QComboBox*, const char*> byText[] = {
        {page->data, "data"}, {page->resolution, "resolution"}, {page->audio, "audio"}};
    for (const auto& [combo, name] : byText)
        QObject::connect(combo, &QComboBox::activated, widget, [key, combo = combo, name = name](int i) {
            setParam(key, name, Json(combo->itemText(i).toStdString()));
        });
    QObject::connect(page->language, &QComboBox::activated, widget, [key, combo = page->language](int i) {
        setParam(key, "language", Json(combo->itemData(i).toString().toStdString()));
    });

    // As a child of the page the timer stops with it, and its callback then releases the shared
    // state.
    auto* timer = new QTimer(widget);
    QObject::connect(timer, &QTimer::timeout, widget, [page] { refreshPage(*page); });
    timer->start(kPagePollMs);
    // Fills the page before it is shown, instead of leaving it empty until the first tick after
    // 500 ms.
    refreshPage(*page);
    return widget;
}

}  // namespace kvn::zoom
