// The Production Clocks window: the show switch, the size, and one editor
// with a live view per clock. Every editor writes at once through
// editClock; the settings' changes refill the editors. GUI thread.
#include "production/showctl/production_clocks_window.h"

#include "engine/engine.h"
#include "model/store.h"
#include "production/showctl/clock_displays.h"
#include "production/showctl/option_lists.h"
#include "production/showctl/production_clocks.h"
#include "production/showctl/single_window.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace kvn::showctl {

namespace {

// A production clock's type "Clock" (the time of day), not an input kind.
constexpr std::string_view kTimeOfDayClock = "Clock";

// Pointers to the widgets of a clock's editor, set by clockBox and read later by refill and the
// refresh timer. Nothing is deleted through it: the widgets belong to the Qt parent tree, so the
// pointers are of use only while the window lives.
struct Ed {
    ClockView* view = nullptr;
    QComboBox* typeBox = nullptr;
    QLineEdit* captionEdit = nullptr;
    QSpinBox* offsetSpin = nullptr;
    QCheckBox* ampmCheck = nullptr;
    QTimeEdit* startEdit = nullptr;
    QTimeEdit* endEdit = nullptr;
    QComboBox* precisionBox = nullptr;
    QCheckBox* invertedCheck = nullptr;
    QLabel* offsetLabel = nullptr;
    QLabel* startLabel = nullptr;
    QLabel* endLabel = nullptr;
    QFormLayout* form = nullptr;
};
using Eds = std::array<Ed, 2>;

// Adds the rows in table order, so a row's index in the table is also its index in the box; rowOr0
// relies on that. The length is passed because a string_view need not end in a null character.
void fill(QComboBox* box, OptionTable table)
{
    for (std::string_view row : table)
        box->addItem(QString::fromUtf8(row.data(), int(row.size())));
}

// A value that is not in the table selects the first row, where an index of -1 would leave the
// combo box blank.
int rowOr0(OptionTable table, const std::string& value) { return std::max(rowIndex(table, value), 0); }

// Brings the widgets in line with the settings. It runs once when the window is built and again on
// each settingsChanged, including changes that the editors here have caused, so it must not write
// anything back.
void refill(const Store& store, Eds& eds, QCheckBox* showBox)
{
    const ProdClocks clocks = loadClocks(store);
    {
        // setChecked emits toggled when the state changes, and that slot patches the settings;
        // without the blocker a refill would cause another write.
        const QSignalBlocker block(showBox);
        showBox->setChecked(store.settings.options.transitionDisplay.productionClocks);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        Ed& e = eds[i];
        const ProdClock& c = clocks[i];
        // setValue, setChecked and setTime emit the same signals as a user's edit. The blockers
        // last until the end of the loop body, so these assignments do not come back through
        // editClock.
        const QSignalBlocker b1(e.typeBox), b2(e.captionEdit), b3(e.offsetSpin), b4(e.ampmCheck), b5(e.startEdit),
            b6(e.endEdit), b7(e.precisionBox), b8(e.invertedCheck);
        e.typeBox->setCurrentIndex(rowOr0(clockTypes, c.type));
        // The caption is written at each keystroke, which leads back here. Replacing the text
        // while the user types would move the cursor to the end, so a focused field is left alone.
        if (!e.captionEdit->hasFocus())
            e.captionEdit->setText(QString::fromStdString(c.label));
        e.offsetSpin->setValue(c.offset);
        e.ampmCheck->setChecked(c.ampm);
        e.startEdit->setTime(parseClockTime(c.eventStart));
        e.endEdit->setTime(parseClockTime(c.eventEnd));
        e.precisionBox->setCurrentIndex(rowOr0(clockPrecisions, c.precision));
        e.invertedCheck->setChecked(c.inverted);
        // The offset and AM/PM rows belong to the time of day, the start and end rows to "Event".
        // With "Time Remaining" both flags are false and all four rows are hidden, while type,
        // caption, precision and inverted stay visible.
        const bool clock = c.type == kTimeOfDayClock, event = c.type == "Event";
        e.form->setRowVisible(e.offsetSpin, clock);
        e.form->setRowVisible(e.ampmCheck, clock);
        e.form->setRowVisible(e.startEdit, event);
        e.form->setRowVisible(e.endEdit, event);
    }
}

// Builds the panel for clock `i` (counted from 0, shown as 1 and 2) and stores its widgets in `e`.
// The editors get no values here; refill supplies them later. The slots capture the store, the
// engine and `i` but not `e`, so store and engine must outlive the panel.
QWidget* clockBox(Engine& engine, Ed& e, int i)
{
    Store& store = engine.store();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("pcBox"));
    // The selector names the object, so the border is drawn around the panel and is not inherited
    // by the labels and editors inside it.
    box->setStyleSheet(QStringLiteral("#pcBox{border:1px solid #3E4854;}"));
    box->setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Clock %1").arg(i + 1));
    title->setStyleSheet(QStringLiteral("color:#FFFFFF;font-weight:700;font-size:12px;"));
    col->addWidget(title);
    e.view = new ClockView(store, box, i);
    e.view->setFixedHeight(58);
    e.view->setMinimumWidth(80);
    e.view->setToolTip(QStringLiteral("Production Clock %1 — double-click to configure").arg(i + 1));
    col->addWidget(e.view);

    e.form = new QFormLayout;
    e.form->setSpacing(6);
    e.form->setHorizontalSpacing(8);
    e.form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e.form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    e.typeBox = new QComboBox;
    fill(e.typeBox, clockTypes);
    e.captionEdit = new QLineEdit;
    e.captionEdit->setPlaceholderText(QStringLiteral("Caption (optional)"));
    e.offsetSpin = new QSpinBox;
    // QSpinBox clamps what setValue gives it to this range: an offset of 30 would show as 23.
    e.offsetSpin->setRange(-23, 23);
    e.offsetSpin->setSuffix(QStringLiteral(" h"));
    e.offsetSpin->setFixedWidth(70);
    e.ampmCheck = new QCheckBox(QStringLiteral("12-hour (AM / PM)"));
    e.startEdit = new QTimeEdit;
    e.endEdit = new QTimeEdit;
    for (QTimeEdit* t : {e.startEdit, e.endEdit}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setFixedWidth(96);
    }
    e.precisionBox = new QComboBox;
    fill(e.precisionBox, clockPrecisions);
    e.invertedCheck = new QCheckBox(QStringLiteral("Inverted"));
    e.offsetLabel = new QLabel(QStringLiteral("Hour Offset"));
    e.startLabel = new QLabel(QStringLiteral("Event Start"));
    e.endLabel = new QLabel(QStringLiteral("Event End"));
    e.form->addRow(QStringLiteral("Type"), e.typeBox);
    e.form->addRow(QStringLiteral("Caption"), e.captionEdit);
    e.form->addRow(e.offsetLabel, e.offsetSpin);
    e.form->addRow(QString(), e.ampmCheck);
    e.form->addRow(e.startLabel, e.startEdit);
    e.form->addRow(e.endLabel, e.endEdit);
    e.form->addRow(QStringLiteral("Precision"), e.precisionBox);
    e.form->addRow(QString(), e.invertedCheck);
    // The editors were created without a parent. Adding the form to the panel's layout makes them
    // children of the panel, which then deletes them.
    col->addLayout(e.form);
    col->addStretch();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    auto* create = new Btn(QStringLiteral("Create Input"), QStringLiteral("Add a Title input that shows this clock (updated live)"));
    row->addWidget(create);
    col->addLayout(row);

    // Shared by the editor slots, each of which keeps its own copy. The change alters one field of
    // the ProdClock handed to it, so the other fields keep their stored values.
    const auto edit = [&store, i](std::function<void(ProdClock&)> change) { editClock(store, i, change); };
    // textActivated fires on a user's choice, not on setCurrentIndex. The box holds the table's
    // rows as they are, so the chosen text is itself the value to store.
    QObject::connect(e.typeBox, &QComboBox::textActivated, box,
                     [edit](const QString& s) { edit([t = s.toStdString()](ProdClock& c) { c.type = t; }); });
    QObject::connect(e.captionEdit, &QLineEdit::textEdited, box,
                     [edit](const QString& s) { edit([t = s.toStdString()](ProdClock& c) { c.label = t; }); });
    QObject::connect(e.offsetSpin, &QSpinBox::valueChanged, box, [edit](int v) { edit([v](ProdClock& c) { c.offset = v; }); });
    QObject::connect(e.ampmCheck, &QCheckBox::toggled, box, [edit](bool on) { edit([on](ProdClock& c) { c.ampm = on; }); });
    // The time is stored as text in the longest form that parseClockTime reads, so five past nine
    // becomes "09:05:00" and refill gets the same time back.
    QObject::connect(e.startEdit, &QTimeEdit::timeChanged, box, [edit](const QTime& t) {
        edit([s = t.toString(QStringLiteral("HH:mm:ss")).toStdString()](ProdClock& c) { c.eventStart = s; });
    });
    QObject::connect(e.endEdit, &QTimeEdit::timeChanged, box, [edit](const QTime& t) {
        edit([s = t.toString(QStringLiteral("HH:mm:ss")).toStdString()](ProdClock& c) { c.eventEnd = s; });
    });
    QObject::connect(e.precisionBox, &QComboBox::textActivated, box,
                     [edit](const QString& s) { edit([t = s.toStdString()](ProdClock& c) { c.precision = t; }); });
    QObject::connect(e.invertedCheck, &QCheckBox::toggled, box,
                     [edit](bool on) { edit([on](ProdClock& c) { c.inverted = on; }); });
    QObject::connect(create, &QPushButton::clicked, box, [&engine, i] { warnOnFailure([&] { createClockInput(engine, i); }); });
    return box;
}

}  // namespace

// Makes a new window on each call; keeping to a single one is the job of openProductionClocks.
QWidget* buildProductionClocks(Engine& engine)
{
    Store& store = engine.store();
    auto* window = new Window(QStringLiteral("Production Clocks"), 720, 470, mainWindow(), true);
    window->setStyleSheet(QLatin1String(kLightTimeFields));
    window->bodyLayout->setSpacing(10);
    // Shared by the refill and timer slots below, which outlive this function. clockBox must have
    // filled both entries before either slot runs.
    auto eds = std::make_shared<Eds>();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    auto* showBox =
        new QCheckBox(QStringLiteral("Show the Production Clocks below the T-Bar (Settings ▸ Options ▸ Transition Display)"));
    auto* size = new QComboBox;
    fill(size, clockSizes);
    size->setFixedWidth(120);
    size->setToolTip(QStringLiteral("Height of the clocks under the T-Bar: larger digits to read from a distance"));
    size->setCurrentIndex(rowOr0(clockSizes, clocksSize(store)));
    top->addWidget(showBox);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Size")));
    top->addWidget(size);
    window->bodyLayout->addLayout(top);

    auto* clocks = new QHBoxLayout;
    clocks->setContentsMargins(0, 0, 0, 0);
    clocks->setSpacing(14);
    for (int i = 0; i < 2; ++i)
        clocks->addWidget(clockBox(engine, (*eds)[std::size_t(i)], i), 1);
    window->bodyLayout->addLayout(clocks, 1);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    QObject::connect(showBox, &QCheckBox::toggled, window, [&store](bool on) {
        store.patchSettings([on](AppSettings& s) { s.options.transitionDisplay.productionClocks = on; });
    });
    // activated reports a user's choice, so setting the current row above writes nothing.
    QObject::connect(size, &QComboBox::activated, window,
                     [&store, size] { setClocksSize(store, size->currentText().toStdString()); });
    // The window is the connection's context object, so Qt drops the connection when the window is
    // destroyed and a later settings change cannot reach deleted widgets.
    QObject::connect(&store, &Store::settingsChanged, window, [&store, eds, showBox] { refill(store, *eds, showBox); });
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [eds] {
        for (Ed& e : *eds)
            e.view->refresh();
    });
    // A tenth of a second matches the smallest step of the "h:mm:ss.t" text. The timer is a child
    // of the window and ends with it.
    timer->start(100);
    // The first fill comes before show, so the rows that do not apply are already hidden when the
    // window appears.
    refill(store, *eds, showBox);
    window->show();
    return window;
}

void openProductionClocks()
{
    // The QPointer turns null when the window is destroyed, so the next call does not use a
    // dangling pointer.
    static QPointer<QWidget> open;
    raiseOrBuild(open, [] { return buildProductionClocks(Engine::instance()); });
}

}  // namespace kvn::showctl
