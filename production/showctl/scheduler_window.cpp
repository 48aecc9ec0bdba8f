// The Scheduler window: layout, the editor's handlers and the refreshes.
#include "production/showctl/scheduler_window.h"

#include "app/function_catalog.h"
#include "model/function_call.h"
#include "model/store.h"
#include "production/showctl/live_display.h"
#include "production/showctl/rundown_data.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/segment_editor.h"
#include "production/showctl/showctl.h"
#include "production/showctl/single_window.h"
#include "production/showctl/studio_clock.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

namespace kvn::showctl {

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

constexpr int kSchedColumns = 9;
constexpr std::array<std::pair<const char*, int>, kSchedColumns> kSchedHeaders{{{"On", 30},
                                                                      {"Time", 64},
                                                                      {"Repeat", 116},
                                                                      {"Function", 116},
                                                                      {"Input", 104},
                                                                      {"Value", 56},
                                                                      {"Note", 120},
                                                                      {"Next Run", 128},
                                                                      {"Last Run", 74}}};
constexpr const char* kRepeatItems[] = {"Once", "Daily", "Weekdays", "Weekends", "Days"};
constexpr const char* kDayLabels[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

constexpr const char* kSchedTableStyle =
    "QTableWidget{background:#1E2328;color:#D8DADD;border:1px solid #3E4854;outline:0;"
    "alternate-background-color:#1B2025;}QTableWidget::item:selected{background:#25476B;color:#FFFFFF;}"
    "QHeaderView::section{background:#0A0F14;color:#AEB4BA;border:none;border-right:1px solid #262C33;"
    "padding:4px 6px;font-weight:600;}QTableCornerButton::section{background:#0A0F14;border:none;}";

// Each of a cell's parts is written only when it differs, so the 250 ms
// refresh leaves selection, scroll position and repaints alone.
void writeCell(QTableWidgetItem* item, const QString& text, Qt::ItemFlags flags, const QBrush& background,
               const QBrush& foreground)
{
    if (item->text() != text)
        item->setText(text);
    if (item->flags() != flags)
        item->setFlags(flags);
    if (item->background() != background)
        item->setBackground(background);
    if (item->foreground() != foreground)
        item->setForeground(foreground);
}

struct SchedulerUi {
    SchedulerUi(Scheduler& scheduler, Store& store) : scheduler(scheduler), store(store) {}

    Scheduler& scheduler;
    Store& store;
    std::string selectedId;
    std::string inputsSig;
    bool filling = false;

    Btn* onOff = nullptr;
    QLabel* next = nullptr;
    QLabel* clock = nullptr;
    Btn *duplicate = nullptr, *remove = nullptr, *runNow = nullptr, *editorRunNow = nullptr;
    QTableWidget* table = nullptr;
    QLabel* title = nullptr;
    QCheckBox* enabled = nullptr;
    QTimeEdit* time = nullptr;
    Btn* plusMinute = nullptr;
    QComboBox* repeat = nullptr;
    QLabel* dateLabel = nullptr;
    QDateEdit* date = nullptr;
    QLabel* daysLabel = nullptr;
    QWidget* daysRow = nullptr;
    std::array<Btn*, 7> days{};
    QComboBox* function = nullptr;
    QComboBox* input = nullptr;
    QLineEdit* value = nullptr;
    QLineEdit* note = nullptr;
    QLabel* info = nullptr;
    QLabel* hint = nullptr;
    QListWidget* log = nullptr;

    const std::vector<SchedEvent>& events() const { return scheduler.data().events; }
    int selectedIndex() const
    {
        const auto& e = events();
        for (std::size_t i = 0; i < e.size(); ++i)
            if (e[i].id == selectedId)
                return int(i);
        return -1;
    }

    void editSelected(const std::function<void(SchedEvent&)>& change)
    {
        const std::string id = selectedId;
        scheduler.update(
            [&](SchedulerData& data) {
                for (SchedEvent& e : data.events)
                    if (e.id == id)
                        change(e);
            },
            true);
    }

    void addEvent(const SchedEvent* source);
    void removeSelected();
    void runSelected();
    void refreshTable();
    void refreshEditor();
    void refreshHeader();
    void refreshLog();
};

void SchedulerUi::addEvent(const SchedEvent* source)
{
    SchedEvent event;
    if (source) {
        event = *source;
    } else {
        const QDateTime at = scheduler.now().addSecs(60);
        event.repeat = "Daily";
        event.time = at.time().toString(QStringLiteral("HH:mm:00")).toStdString();
        event.date = at.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    }
    event.id = newId();
    event.lastRun = 0;
    event.lastOccurrence = 0;
    const int i = selectedIndex();
    const int at = i >= 0 ? i + 1 : int(events().size());
    scheduler.update(
        [&](SchedulerData& data) {
            const int p = std::clamp(at, 0, int(data.events.size()));
            data.events.insert(data.events.begin() + p, event);
        },
        true);
    selectedId = event.id;
    refreshTable();
    refreshEditor();
}

void SchedulerUi::removeSelected()
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    const auto& e = events();
    std::string nextId;
    if (std::size_t(i + 1) < e.size())
        nextId = e[std::size_t(i + 1)].id;
    else if (i > 0)
        nextId = e[std::size_t(i - 1)].id;
    const std::string id = selectedId;
    scheduler.update([&](SchedulerData& data) { std::erase_if(data.events, [&](const SchedEvent& x) { return x.id == id; }); },
                     true);
    selectedId = nextId;
    refreshTable();
    refreshEditor();
}

void SchedulerUi::runSelected()
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    try {
        scheduler.runEvent(i);
    } catch (const std::exception& error) {
        showToast(QString::fromUtf8(error.what()), 2500);
    }
}

void SchedulerUi::refreshTable()
{
    filling = true;
    const QDateTime now = scheduler.now();
    const auto& e = events();
    if (table->rowCount() != int(e.size()))
        table->setRowCount(int(e.size()));
    const SchedNext next = scheduler.nextEvent();
    const bool on = scheduler.data().enabled;
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    for (int row = 0; row < int(e.size()); ++row) {
        const SchedEvent& ev = e[std::size_t(row)];
        QDateTime runAt;
        if (ev.enabled)
            runAt = nextRun(ev, now);
        const QStringList texts{QString(),
                                qstr(ev.time),
                                qstr(repeatText(ev)),
                                qstr(ev.function),
                                qstr(inputLabel(store, ev.input)),
                                qstr(ev.value),
                                qstr(ev.note),
                                runAt.isValid() ? qstr(nextRunText(runAt, now)) : QStringLiteral("—"),
                                ev.lastRun > 0 ? qstr(nextRunText(QDateTime::fromMSecsSinceEpoch(qint64(ev.lastRun)), now))
                                               : QString()};
        QBrush background;
        if (ev.lastRun > 0 && double(now.toMSecsSinceEpoch()) - ev.lastRun < 3000)
            background = QBrush(QColor("#7A4A00"));
        else if (row == next.index && on)
            background = QBrush(QColor("#0B5D1E"));
        const QBrush foreground = ev.enabled && on ? QBrush() : QBrush(QColor("#6C757D"));
        for (int c = 0; c < kSchedColumns; ++c) {
            QTableWidgetItem* item = table->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(row, c, item);
            }
            writeCell(item, texts[c], c == 0 ? plain | Qt::ItemIsUserCheckable : plain, background, foreground);
        }
        QTableWidgetItem* check = table->item(row, 0);
        const Qt::CheckState state = ev.enabled ? Qt::Checked : Qt::Unchecked;
        if (check->data(Qt::CheckStateRole).isNull() || check->checkState() != state)
            check->setCheckState(state);
        check->setData(Qt::UserRole, qstr(ev.id));
    }
    filling = false;
    const int i = selectedIndex();
    if (i >= 0 && i != table->currentRow())
        table->selectRow(i);
}

void SchedulerUi::refreshHeader()
{
    const bool on = scheduler.data().enabled;
    onOff->setText(on ? QStringLiteral("Scheduler ON") : QStringLiteral("Scheduler OFF"));
    onOff->setOn(on);
    const QDateTime now = scheduler.now();
    clock->setText(now.time().toString(QStringLiteral("HH:mm:ss")));

    const SchedNext n = scheduler.nextEvent();
    if (n.index < 0 || std::size_t(n.index) >= events().size()) {
        next->setText(QStringLiteral("<span style='color:#7F8890'>No upcoming events</span>"));
    } else {
        const qint64 ms = now.msecsTo(n.when);
        const char* colour = !on ? "#7F8890" : ms <= 60000 ? "#FF9500" : "#3CDC5A";
        next->setText(QStringLiteral("<span style='color:#7F8890'>NEXT</span>&nbsp; <b>%1</b>&nbsp; %2 &nbsp; "
                                     "<b style='color:%3;font-size:18px'>in %4</b>%5")
                          .arg(qstr(nextRunText(n.when, now)),
                               qstr(eventLabel(store, events()[std::size_t(n.index)])).toHtmlEscaped(),
                               QLatin1String(colour), qstr(countdownText(ms + 999)),
                               on ? QString()
                                  : QStringLiteral(" &nbsp;<span style='color:#FFB020'>(scheduler off)</span>")));
    }

    const int i = selectedIndex();
    if (i < 0)
        return;
    const SchedEvent& ev = events()[std::size_t(i)];
    QDateTime t;
    if (ev.enabled)
        t = nextRun(ev, now);
    const QString when = t.isValid()  ? qstr(nextRunText(t, now))
                         : ev.enabled ? QStringLiteral("never (time passed)")
                                      : QStringLiteral("disabled");
    const QString in =
        t.isValid() ? QStringLiteral(" &nbsp;(in %1)").arg(qstr(countdownText(now.msecsTo(t) + 999))) : QString();
    const QString last =
        ev.lastRun > 0 ? qstr(nextRunText(QDateTime::fromMSecsSinceEpoch(qint64(ev.lastRun)), now)) : QStringLiteral("—");
    info->setText(QStringLiteral("Next run: <b>%1</b>%2<br>Last run: %3").arg(when, in, last));
}

void SchedulerUi::refreshEditor()
{
    const int i = selectedIndex();
    const bool active = i >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{enabled, time, plusMinute, repeat, date, daysRow, function, input,
                                                      value, note, editorRunNow, info, runNow, duplicate, remove})
        w->setEnabled(active);
    hint->setVisible(!active);
    if (!active) {
        title->setText(QStringLiteral("Event"));
        info->clear();
        return;
    }
    const SchedEvent ev = events()[std::size_t(i)];
    title->setText(QStringLiteral("Event %1").arg(i + 1));
    {
        const QSignalBlocker block(enabled);
        enabled->setChecked(ev.enabled);
    }
    if (!time->hasFocus()) {
        const QSignalBlocker block(time);
        const QTime t = parseSchedTime(ev.time);
        time->setTime(t.isValid() ? t : QTime(12, 0));
    }
    {
        const QSignalBlocker block(repeat);
        if (const int k = repeat->findText(qstr(ev.repeat)); k >= 0)
            repeat->setCurrentIndex(k);
    }
    {
        const QSignalBlocker block(date);
        const QDate d = QDate::fromString(qstr(ev.date), QStringLiteral("yyyy-MM-dd"));
        date->setDate(d.isValid() ? d : scheduler.now().date());
    }
    dateLabel->setVisible(ev.repeat == "Once");
    date->setVisible(ev.repeat == "Once");
    daysLabel->setVisible(ev.repeat == "Days");
    daysRow->setVisible(ev.repeat == "Days");
    for (int k = 1; k <= 7; ++k) {
        Btn* b = days[std::size_t(k - 1)];
        const bool in = std::find(ev.days.begin(), ev.days.end(), k) != ev.days.end();
        const QSignalBlocker block(b);
        b->setChecked(in);
        b->setOn(in);
    }
    if (!function->hasFocus()) {
        const QSignalBlocker block(function);
        function->setCurrentText(qstr(ev.function));
    }
    if (!input->view()->isVisible())
        fillInputChooser(input, store, ev.input, QStringLiteral("(none)"));
    inputsSig = inputsSignature(store);
    if (!value->hasFocus() && value->text() != qstr(ev.value))
        value->setText(qstr(ev.value));
    if (!note->hasFocus() && note->text() != qstr(ev.note))
        note->setText(qstr(ev.note));
    refreshHeader();
}

void SchedulerUi::refreshLog()
{
    log->clear();
    for (const SchedLogEntry& entry : scheduler.log()) {
        const QString text = QStringLiteral("%1   %2   %3%4%5")
                                 .arg(entry.time.toString(QStringLiteral("HH:mm:ss")), qstr(entry.label),
                                      qstr(entry.function),
                                      entry.ok ? QStringLiteral("  ✓") : QStringLiteral("  ✗ ") + qstr(entry.error),
                                      entry.manual ? QStringLiteral("   (Run Now)") : QString());
        auto* item = new QListWidgetItem(text, log);
        item->setForeground(QColor(entry.ok ? "#D8DADD" : "#FF6B5B"));
    }
    if (log->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("No events have fired yet."), log);
        item->setForeground(QColor("#7F8890"));
    }
}

QWidget* buildHeader(SchedulerUi& u)
{
    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("schedHead"));
    head->setStyleSheet(QStringLiteral("#schedHead{background:#0A0F14;}"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(14);
    u.onOff = new Btn(QStringLiteral("Scheduler ON"), QStringLiteral("Enable / disable all scheduled events (SchedulerOnOff)"));
    u.onOff->setMinimumSize(130, 30);
    u.next = new QLabel;
    u.next->setTextFormat(Qt::RichText);
    u.next->setStyleSheet(QStringLiteral("font-size:14px;color:#D8DADD;"));
    u.clock = new QLabel;
    u.clock->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;color:#FFFFFF;"));
    u.clock->setFont(displayFont(22, true));
    row->addWidget(u.onOff);
    row->addWidget(u.next, 1);
    row->addWidget(u.clock);
    return head;
}

void buildTable(SchedulerUi& u)
{
    auto* t = new QTableWidget(0, kSchedColumns);
    QStringList headers;
    for (const auto& [name, width] : kSchedHeaders)
        headers << QString::fromLatin1(name);
    t->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < kSchedColumns; ++c)
        t->setColumnWidth(c, kSchedHeaders[std::size_t(c)].second);
    t->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    t->horizontalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setStretchLastSection(false);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(24);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setShowGrid(false);
    t->setWordWrap(false);
    t->setAlternatingRowColors(true);
    t->setStyleSheet(QLatin1String(kSchedTableStyle));
    u.table = t;
}

QWidget* buildEditor(SchedulerUi& u)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("schedEd"));
    panel->setStyleSheet(QStringLiteral("#schedEd{border:1px solid #3E4854;}"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setMinimumWidth(320);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(10, 8, 10, 10);
    col->setSpacing(6);
    u.title = new QLabel(QStringLiteral("Event"));
    u.title->setStyleSheet(QStringLiteral("color:#FFFFFF;font-weight:700;font-size:12px;"));
    col->addWidget(u.title);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(6);
    form->setHorizontalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    u.enabled = new QCheckBox(QStringLiteral("Enabled"));
    form->addRow(QString(), u.enabled);

    auto* timeRow = new QHBoxLayout;
    u.time = new QTimeEdit;
    u.time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    u.time->setFixedWidth(96);
    u.plusMinute = new Btn(QStringLiteral("+1 min"), QStringLiteral("Set the time to one minute from now"));
    timeRow->addWidget(u.time);
    timeRow->addWidget(u.plusMinute);
    timeRow->addStretch();
    form->addRow(QStringLiteral("Time"), timeRow);

    u.repeat = new QComboBox;
    for (const char* r : kRepeatItems)
        u.repeat->addItem(QString::fromLatin1(r));
    form->addRow(QStringLiteral("Repeat"), u.repeat);

    u.date = new QDateEdit;
    u.date->setDisplayFormat(QStringLiteral("ddd d MMM yyyy"));
    u.date->setCalendarPopup(true);
    u.date->setFixedWidth(150);
    u.dateLabel = new QLabel(QStringLiteral("Date"));
    form->addRow(u.dateLabel, u.date);

    u.daysRow = new QWidget;
    auto* daysLayout = new QHBoxLayout(u.daysRow);
    daysLayout->setContentsMargins(0, 0, 0, 0);
    daysLayout->setSpacing(2);
    for (int k = 0; k < 7; ++k) {
        auto* b = new Btn(QString::fromLatin1(kDayLabels[k]).left(2), QString());
        b->setCheckable(true);
        b->setFixedWidth(34);
        daysLayout->addWidget(b);
        u.days[std::size_t(k)] = b;
    }
    daysLayout->addStretch();
    u.daysLabel = new QLabel(QStringLiteral("Days"));
    form->addRow(u.daysLabel, u.daysRow);

    u.function = makeFunctionChooser();
    form->addRow(QStringLiteral("Function"), u.function);
    u.input = new QComboBox;
    form->addRow(QStringLiteral("Input"), u.input);
    u.value = new QLineEdit;
    u.value->setPlaceholderText(QStringLiteral("Value (optional)"));
    form->addRow(QStringLiteral("Value"), u.value);
    u.note = new QLineEdit;
    u.note->setPlaceholderText(QStringLiteral("Name shown in the log and on the Studio Clock"));
    form->addRow(QStringLiteral("Note"), u.note);
    col->addLayout(form);

    u.info = new QLabel;
    u.info->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    u.info->setWordWrap(true);
    u.info->setTextFormat(Qt::RichText);
    col->addWidget(u.info);
    auto* runRow = new QHBoxLayout;
    runRow->setContentsMargins(0, 4, 0, 0);
    runRow->setSpacing(6);
    u.editorRunNow = new Btn(QStringLiteral("Run Now"), QStringLiteral("Run this event's function now"));
    runRow->addWidget(u.editorRunNow);
    runRow->addStretch();
    col->addLayout(runRow);
    col->addStretch();
    u.hint = new QLabel(QStringLiteral("Select an event or click Add Event."));
    u.hint->setStyleSheet(QStringLiteral("color:#7F8890;"));
    u.hint->setAlignment(Qt::AlignCenter);
    col->addWidget(u.hint);
    return panel;
}

void connectEditor(const std::shared_ptr<SchedulerUi>& self, QWidget* window)
{
    SchedulerUi* u = self.get();
    const auto edit = [self](std::function<void(SchedEvent&)> change) { self->editSelected(change); };
    QObject::connect(u->enabled, &QCheckBox::toggled, window, [edit](bool b) { edit([b](SchedEvent& e) { e.enabled = b; }); });
    QObject::connect(u->time, &QTimeEdit::timeChanged, window, [edit](const QTime& t) {
        const std::string text = t.toString(QStringLiteral("HH:mm:ss")).toStdString();
        edit([&](SchedEvent& e) { e.time = text; });
    });
    QObject::connect(u->plusMinute, &QPushButton::clicked, window, [self, edit] {
        const QDateTime m = self->scheduler.now().addSecs(60);
        const std::string time = m.time().toString(QStringLiteral("HH:mm:ss")).toStdString();
        const std::string day = m.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        edit([&](SchedEvent& e) {
            e.time = time;
            if (e.repeat == "Once")
                e.date = day;
        });
    });
    QObject::connect(u->repeat, &QComboBox::currentTextChanged, window, [self, edit](const QString& s) {
        const std::string today = self->scheduler.now().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        edit([&](SchedEvent& e) {
            e.repeat = s.toStdString();
            if (e.repeat == "Once" && e.date.empty())
                e.date = today;
            if (e.repeat == "Days" && e.days.empty())
                e.days = {1, 2, 3, 4, 5};
        });
    });
    QObject::connect(u->date, &QDateEdit::dateChanged, window, [edit](const QDate& d) {
        const std::string text = d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        edit([&](SchedEvent& e) { e.date = text; });
    });
    for (int k = 1; k <= 7; ++k)
        QObject::connect(u->days[std::size_t(k - 1)], &QPushButton::toggled, window, [edit, k](bool b) {
            edit([&](SchedEvent& e) {
                std::erase(e.days, k);
                if (b)
                    e.days.push_back(k);
                std::sort(e.days.begin(), e.days.end());
            });
        });
    QObject::connect(u->function, &QComboBox::currentTextChanged, window, [edit](const QString& s) {
        const std::string name = canonicalFunctionName(s.trimmed().toStdString());
        edit([&](SchedEvent& e) { e.function = name; });
    });
    QObject::connect(u->input, &QComboBox::activated, window, [u, edit](int index) {
        const std::string key = u->input->itemData(index).toString().toStdString();
        edit([&](SchedEvent& e) { e.input = key; });
    });
    QObject::connect(u->value, &QLineEdit::textEdited, window, [edit](const QString& s) {
        edit([v = s.toStdString()](SchedEvent& e) { e.value = v; });
    });
    QObject::connect(u->note, &QLineEdit::textEdited, window, [edit](const QString& s) {
        edit([v = s.toStdString()](SchedEvent& e) { e.note = v; });
    });
    QObject::connect(u->editorRunNow, &QPushButton::clicked, window, [u] { u->runSelected(); });
}

void connectTable(const std::shared_ptr<SchedulerUi>& self, QWidget* window)
{
    SchedulerUi* u = self.get();
    QObject::connect(u->table, &QTableWidget::itemSelectionChanged, window, [u] {
        const int row = u->table->currentRow();
        std::string id;
        if (row >= 0 && !u->table->selectedItems().isEmpty())
            if (QTableWidgetItem* item = u->table->item(row, 0))
                id = item->data(Qt::UserRole).toString().toStdString();
        if (id != u->selectedId) {
            u->selectedId = id;
            u->refreshEditor();
        }
    });
    QObject::connect(u->table, &QTableWidget::itemChanged, window, [u](QTableWidgetItem* item) {
        if (u->filling || item->column() != 0)
            return;
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        const bool on = item->checkState() == Qt::Checked;
        u->scheduler.update(
            [&](SchedulerData& data) {
                for (SchedEvent& e : data.events)
                    if (e.id == id)
                        e.enabled = on;
            },
            true);
    });
    QObject::connect(u->table, &QTableWidget::cellDoubleClicked, window, [u] { u->function->setFocus(); });
}

}  // namespace

QWidget* buildScheduler(Scheduler& scheduler, Store& store)
{
    auto* window = new Window(QStringLiteral("Scheduler"), 1140, 660, mainWindow(), true);
    window->setSizeGripEnabled(true);
    window->setMinimumSize(860, 480);
    window->bodyLayout->setContentsMargins(10, 10, 10, 8);
    window->bodyLayout->setSpacing(8);
    window->setStyleSheet(QLatin1String(kLightTimeFields));
    auto self = std::make_shared<SchedulerUi>(scheduler, store);
    SchedulerUi* u = self.get();

    window->bodyLayout->addWidget(buildHeader(*u));
    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    auto* add = new Btn(QStringLiteral("Add Event"), QStringLiteral("Add an event one minute from now"));
    add->setIcon(makeIcon(QStringLiteral("plus"), QColor("#D8DADD"), 16));
    u->duplicate = new Btn(QStringLiteral("Duplicate"), QString());
    u->remove = new Btn(QStringLiteral("Remove"), QString());
    u->runNow = new Btn(QStringLiteral("Run Now"), QStringLiteral("Run the selected event's function now"));
    tools->addWidget(add);
    tools->addWidget(u->duplicate);
    tools->addWidget(u->remove);
    tools->addSpacing(12);
    tools->addWidget(u->runNow);
    tools->addStretch();
    window->bodyLayout->addLayout(tools);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(6);
    buildTable(*u);
    splitter->addWidget(u->table);
    splitter->addWidget(buildEditor(*u));
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({800, 340});
    window->bodyLayout->addWidget(splitter, 1);

    auto* logHead = new QHBoxLayout;
    logHead->setSpacing(6);
    auto* logTitle = new QLabel(QStringLiteral("Fired Events"));
    logTitle->setStyleSheet(QStringLiteral("color:#FFFFFF;font-weight:700;"));
    auto* clearLog = new Btn(QStringLiteral("Clear Log"), QString());
    logHead->addWidget(logTitle);
    logHead->addStretch();
    logHead->addWidget(clearLog);
    window->bodyLayout->addLayout(logHead);
    u->log = new QListWidget;
    u->log->setFixedHeight(130);
    u->log->setStyleSheet(QStringLiteral("QListWidget{background:#14181C;color:#D8DADD;border:1px solid #3E4854;} "
                                         "QListWidget::item{padding:2px 4px;}"));
    window->bodyLayout->addWidget(u->log);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    QObject::connect(u->onOff, &QPushButton::clicked, window, [u] {
        u->scheduler.runFunction(makeFunctionCall("SchedulerOnOff"), nullptr);
    });
    QObject::connect(add, &QPushButton::clicked, window, [u] { u->addEvent(nullptr); });
    QObject::connect(u->duplicate, &QPushButton::clicked, window, [u] {
        if (const int i = u->selectedIndex(); i >= 0) {
            const SchedEvent copy = u->events()[std::size_t(i)];
            u->addEvent(&copy);
        }
    });
    QObject::connect(u->remove, &QPushButton::clicked, window, [u] { u->removeSelected(); });
    QObject::connect(u->runNow, &QPushButton::clicked, window, [u] { u->runSelected(); });
    QObject::connect(clearLog, &QPushButton::clicked, window, [u] { u->scheduler.clearLog(); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    connectTable(self, window);
    connectEditor(self, window);

    QObject::connect(&scheduler, &Scheduler::dataChanged, window, [u] {
        if (u->selectedIndex() < 0)
            u->selectedId.clear();
        u->refreshTable();
        u->refreshEditor();
        u->refreshHeader();
    });
    QObject::connect(&scheduler, &Scheduler::logChanged, window, [u] { u->refreshLog(); });
    QObject::connect(&store, &Store::changed, window, [u] {
        const std::string signature = inputsSignature(u->store);
        if (signature != u->inputsSig) {
            u->inputsSig = signature;
            u->refreshTable();
            u->refreshEditor();
        }
    });
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [u] {
        u->refreshHeader();
        u->refreshTable();
    });
    // The handlers' shared record lives as long as the window.
    QObject::connect(window, &QObject::destroyed, [self] {});

    if (!u->events().empty())
        u->selectedId = u->events().front().id;
    u->refreshTable();
    u->refreshEditor();
    u->refreshHeader();
    u->refreshLog();
    timer->start(250);
    window->show();
    return window;
}

void openScheduler()
{
    static QPointer<QWidget> open;
    Store* store = studioClockSources().store;
    if (open || store)
        raiseOrBuild(open, [store] { return buildScheduler(Scheduler::instance(), *store); });
}

}  // namespace kvn::showctl
