#include "meetings/common/windows/input_tab.h"

#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "model/input_params.h"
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
#include <memory>

namespace kvn::meeting {

namespace {

constexpr int kTabPollMs = 500;

QString qParam(const Json& params, const char* name, const std::string& fallback)
{
    return QString::fromStdString(paramText(params, name, fallback));
}



bool listOpen(const QComboBox* combo) { return combo->view() && combo->view()->isVisible(); }

void fillParticipants(const ModuleUi& ui, QComboBox* combo, const QString& current)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(QStringLiteral("First Participant"), QString());
    QStringList listed;
    for (const MeetingParticipant& p : ui.module.participants()) {
        const QString name = QString::fromStdString(p.name);
        if (listed.contains(name))
            continue;
        listed << name;
        combo->addItem(name, name);
    }
    if (!current.isEmpty() && !listed.contains(current))
        combo->addItem(current + QStringLiteral(" (not in the meeting)"), current);
    const int at = combo->findData(current, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(std::max(at, 0));
}

}  // namespace

void refreshInputTab(const ModuleUi& ui, InputTab& tab)
{
    const std::uint64_t stamp = windowStamp(ui);
    if (stamp == tab.stamp || listOpen(tab.participant))
        return;
    tab.stamp = stamp;
    const MeetingModule& module = ui.module;
    QString line = module.statusSnapshot().text;
    const MeetingParticipant shown = module.shownParticipant(tab.key);
    if (!shown.id.empty())
        line += QStringLiteral(" \u00b7 showing ") + QString::fromStdString(shown.name);
    tab.status->setText(line);

    const Json params = inputParams(module.store(), tab.key);
    fillParticipants(ui, tab.participant, qParam(params, "participant", {}));
    selectComboData(tab.videoType, qParam(params, "data", "Video"));
    selectComboData(tab.resolution, qParam(params, "resolution", module.loadSetup(tab.key).resolution));
    const std::vector<std::string>& audio = ui.texts.audioChoices;
    selectComboData(tab.audio, qParam(params, "audio", audio.empty() ? std::string() : audio.front()));
}

QWidget* lightGridPage(QGridLayout*& grid)
{
    auto* page = new QWidget;
    page->setProperty("light", true);
    grid = new QGridLayout(page);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    return page;
}

QWidget* buildInputTab(ModuleUi& ui, const std::string& inputKey)
{
    QGridLayout* grid = nullptr;
    QWidget* page = lightGridPage(grid);

    auto tab = std::make_shared<InputTab>();
    tab->key = inputKey;
    tab->status = new QLabel;
    tab->status->setWordWrap(true);
    tab->status->setTextFormat(Qt::PlainText);  // participant names and server texts
    tab->participant = new QComboBox;
    tab->videoType = makeCombo({QStringLiteral("Video"), QStringLiteral("Share"), QStringLiteral("Auto")});
    tab->resolution = makeCombo(choiceTexts(resolutions()));
    tab->audio = makeCombo(choiceTexts(ui.texts.audioChoices));
    grid->addWidget(new QLabel(QStringLiteral("Status")), 0, 0);
    grid->addWidget(tab->status, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Participant Source")), 1, 0);
    grid->addWidget(tab->participant, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Video Type")), 2, 0);
    grid->addWidget(tab->videoType, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Participant Resolution")), 3, 0);
    grid->addWidget(tab->resolution, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Audio Source")), 4, 0);
    grid->addWidget(tab->audio, 4, 1);
    auto* note = new QLabel(ui.texts.tabNote);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#555;font-size:12px;"));
    grid->addWidget(note, 5, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* setup = new QPushButton(ui.texts.tabSetupButton);
    auto* manager = new QPushButton(ui.texts.tabManagerButton);
    buttons->addWidget(setup);
    buttons->addWidget(manager);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(7, 1);

    ModuleUi* owner = &ui;
    const std::string key = inputKey;
    QObject::connect(setup, &QPushButton::clicked, page, [owner, key] { openSetup(*owner, key); });
    QObject::connect(manager, &QPushButton::clicked, page, [owner] { openManager(*owner); });
    QComboBox* participant = tab->participant;
    QObject::connect(participant, &QComboBox::activated, page, [owner, key, participant](int index) {
        owner->module.selectParticipant(key, participant->itemData(index).toString().toStdString());
    });
    QComboBox* videoType = tab->videoType;
    QObject::connect(videoType, &QComboBox::activated, page, [owner, key, videoType](int index) {
        owner->module.setParam(key, "data", videoType->itemText(index).toStdString());
    });
    QComboBox* resolution = tab->resolution;
    QObject::connect(resolution, &QComboBox::activated, page, [owner, key, resolution](int index) {
        owner->module.setParam(key, "resolution", resolution->itemText(index).toStdString());
    });
    if (ui.texts.audioTabWrites) {
        QComboBox* audio = tab->audio;
        QObject::connect(audio, &QComboBox::activated, page, [owner, key, audio](int index) {
            owner->module.setParam(key, "audio", audio->itemText(index).toStdString());
        });
    }

    auto* timer = new QTimer(page);
    timer->setInterval(kTabPollMs);
    QObject::connect(timer, &QTimer::timeout, page, [owner, tab] { refreshInputTab(*owner, *tab); });
    timer->start();
    refreshInputTab(ui, *tab);
    return page;
}

}  // namespace kvn::meeting
