/*
 * Keeps one shown settings window per input key and moves data round a loop: edit() patches the
 * input in the store, the store's changed signal runs refresh(), and refresh() hands the current
 * input to the registered refreshers. The window holds the input's key and no pointer, so the
 * input is looked up again when it is needed. The constructor makes the header first, then
 * registers the pages, then makes the picture strip, and only after that connects the view and the
 * store. A colour pick ends in the same loop: the click starts a picture read, whose callback
 * calls edit().
 */
#include "ui/inputsettings/input_settings_window.h"

#include "app/input_select_hooks.h"
#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/picture_later.h"
#include "render/view_kind.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/inputsettings/position_guides.h"
#include "ui/monitor/monitor_view.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <type_traits>

namespace kvn {

namespace {

// One entry per key ever asked for; a closed window reads as null.
std::map<std::string, QPointer<InputSettingsWindow>>& openWindows()
{
    // Nothing here erases an entry, and a std::map does not move its entries when it grows, so the
    // reference open() takes stays valid while it builds and shows a window.
    static std::map<std::string, QPointer<InputSettingsWindow>> windows;
    return windows;
}

constexpr int kStripHeight = 260;
constexpr int kMinStripHeight = 160;
constexpr int kWindowHeight = 760;

// On a screen too low for the whole window the picture gives up what the
// window lost, so that the pages keep their height (down to the strip's
// least height).
int stripHeightFor(int windowHeight)
{
    // A window 700 high has lost 60, so the strip gets 200; at 600 the sum gives 100 and the clamp
    // lifts it to 160; at 900 the sum gives 400 and the clamp holds it at 260.
    return std::clamp(kStripHeight - (kWindowHeight - windowHeight), kMinStripHeight, kStripHeight);
}

}  // namespace

void InputSettingsWindow::open(Engine& engine, const InputSettingsTabRegistry* tabs, const std::string& key,
                               const QString& tab, QWidget* parent)
{
    // Checked before the table is indexed, so an unknown key leaves no empty entry behind.
    if (!engine.store().inputByKey(key))
        return;
    // For a key seen for the first time this adds a null entry, which takes the building branch
    // below.
    QPointer<InputSettingsWindow>& entry = openWindows()[key];
    // A closed window lives on until its deferred delete, which a nested
    // event loop (a modal dialog, a script's wait) does not run: it counts
    // as gone, and the new window takes its place in the table.
    if (entry && entry->isVisible()) {
        entry->raise();
        entry->activateWindow();
    } else {
        // The QPointer only watches the window. Writing over it deletes nothing, so a closed
        // window still waiting for its delete goes its own way.
        entry = new InputSettingsWindow(engine, tabs, key, parent);
        entry->show();
    }
    if (!tab.isEmpty())
        entry->showTab(tab);
}

InputSettingsWindow* InputSettingsWindow::find(const std::string& key)
{
    const auto it = openWindows().find(key);
    // A window that is closed but not yet deleted gives null here too, by the same test open()
    // uses to decide on a new one.
    return it == openWindows().end() || !it->second || !it->second->isVisible() ? nullptr : it->second.data();
}

InputSettingsWindow::InputSettingsWindow(Engine& engine, const InputSettingsTabRegistry* tabs,
                                         const std::string& key, QWidget* parent)
    : TabbedWindow(QStringLiteral("Input"), 1100, kWindowHeight, parent, true, true), inputKey(key), engine_(engine)
{
    hideFooter();
    const InputState* current = input();
    bodyLayout->insertWidget(0, buildHeader(current));

    // Building a page is what registers its refreshers. Without this run a page opened later would
    // show unset controls until the next store change.
    const auto refreshAfterBuild = [this] { refresh(); };
    addLazyPage(QStringLiteral("General"), [this] { return buildGeneral(); }, {}, refreshAfterBuild);
    // The modules' tabs are chosen once, for the input as it is now. changeSource() closes the
    // window before the source is replaced, so the next window chooses afresh.
    if (tabs && current) {
        for (const InputSettingsTab& tab : tabs->entries()) {
            // A tab without an appliesTo test is shown for every input.
            if (tab.appliesTo && !tab.appliesTo(*current))
                continue;
            // The build function and the key are copied into the lambda, because it runs when the
            // page is built, after the loop's reference to the tab has ended.
            addLazyPage(tab.title, [build = tab.build, key] { return build ? build(key) : nullptr; }, {},
                        refreshAfterBuild);
        }
    }
    addLazyPage(QStringLiteral("Colour Adjust"), [this] { return buildColourAdjust(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Colour Key"), [this] { return buildColourKey(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Mask"), [this] { return buildMask(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Colour Correction"), [this] { return buildColourCorrection(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Effects"), [this] { return buildEffects(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Position"), [this] { return buildPosition(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Layers"), [this] { return buildLayers(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Triggers"), [this] { return buildTriggers(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Tally Lights"), [this] { return buildTally(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("PTZ"), [this] { return buildPtz(); }, {}, refreshAfterBuild);
    addLazyPage(QStringLiteral("Advanced"), [this] { return buildAdvanced(); }, {}, refreshAfterBuild);

    auto* copyFrom = new QPushButton(QStringLiteral("Copy From..."), tabColumn);
    tabLayout->addWidget(copyFrom);
    connect(copyFrom, &QPushButton::clicked, this, [this] { copySettingsFrom(); });


    // buildPreviewStrip() also sets view_, so it has to come before the connection to the view's
    // clicks below.
    previewStrip_ = buildPreviewStrip();
    bodyLayout->addWidget(previewStrip_);
    onTabChanged = [this](const QString& title) { previewStrip_->setVisible(title != QStringLiteral("Triggers")); };

    using HeaderView = std::remove_pointer_t<decltype(view_)>;
    // Connected for the window's whole life; pickKeyColour() drops the clicks that come outside
    // pick mode.
    connect(view_, &HeaderView::clicked, this, [this](QMouseEvent* event) { pickKeyColour(event->position().toPoint()); });
    // refresh() writes to titleLabel_, so the header must exist before the store can call it. The
    // direct call after this fills in the titles without waiting for a change.
    connect(&engine_.store(), &Store::changed, this, &InputSettingsWindow::refresh);
    refresh();
}

InputSettingsWindow::~InputSettingsWindow() = default;

QWidget* InputSettingsWindow::buildHeader(const InputState* current)
{
    auto* head = new QWidget(body);
    head->setObjectName(QStringLiteral("isHead"));
    head->setStyleSheet(QStringLiteral("#isHead{background:#0A0F14;}"));
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(12, 6, 12, 6);
    titleLabel_ = new QLabel(head);
    // The input's name as written: read as HTML, an <img> in it would have
    // Qt read that file, whole, on the GUI thread.
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setStyleSheet(QStringLiteral("color:#fff;font-size:13px;font-weight:600;"));
    row->addWidget(titleLabel_, 1);
    auto* change = new QPushButton(QStringLiteral("Change"), head);
    change->setToolTip(QStringLiteral("Replace the source of this input (it keeps its number, layers and settings)"));
    // Decided once: the dialog that replaces sources is installed at start-up.
    change->setEnabled(current && canChangeInput() && !inputSelectKind(current->type).isEmpty());
    row->addWidget(change, 0);
    connect(change, &QPushButton::clicked, this, [this] { changeSource(); });
    // Every edit applies at once: closing is all there is to do, in the
    // header (the window has no footer: the picture strip takes its place).
    auto* close = new QPushButton(QStringLiteral("Close"), head);
    close->setObjectName(QStringLiteral("isClose"));
    row->addWidget(close, 0);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    return head;
}

QWidget* InputSettingsWindow::buildPreviewStrip()
{
    auto* strip = new QWidget(body);
    strip->setObjectName(QStringLiteral("isPrev"));
    strip->setStyleSheet(QStringLiteral("#isPrev{background:#50545A;}"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    view_ = new MonitorView(ViewKind{.kind = ViewKind::Input, .name = inputKey}, 1, engine_, strip);
    view_->background = QColor(QStringLiteral("#50545A"));
    view_->checkerboard = true;
    // The same least height as the slider's range, so the strip's fixed height never falls below
    // what the view asks for.
    view_->setMinimumHeight(kMinStripHeight);
    view_->overlay = [this](QPainter& painter, const QRect& rect) { paintViewOverlay(painter, rect); };
    row->addWidget(view_, 1);

    auto* side = new QWidget(strip);
    side->setObjectName(QStringLiteral("isSide"));
    side->setStyleSheet(QStringLiteral("#isSide{background:#1E2328;}"));
    side->setFixedWidth(34);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(4, 6, 4, 6);
    stripSlider_ = new QSlider(Qt::Vertical, side);
    // The user can drag the strip up to 520, while the automatic fit in showEvent() stays between
    // 160 and 260.
    stripSlider_->setRange(kMinStripHeight, 520);
    stripSlider_->setValue(kStripHeight);
    column->addWidget(stripSlider_, 1);
    row->addWidget(side);
    // The slider got its value before the connection below was made, so the starting height has to
    // be set here as well.
    strip->setFixedHeight(kStripHeight);
    connect(stripSlider_, &QSlider::valueChanged, strip, [strip](int value) { strip->setFixedHeight(value); });
    return strip;
}

void InputSettingsWindow::showEvent(QShowEvent* event)
{
    TabbedWindow::showEvent(event);
    // A later show event leaves the strip at the height the user chose with the slider.
    if (stripFitted_)
        return;
    stripFitted_ = true;
    // The slider's valueChanged passes the new height on to the strip. In a window 760 high or
    // more the value stays 260, no signal comes, and the strip keeps its first height.
    stripSlider_->setValue(stripHeightFor(height()));  // the window is on the screen by now
}

void InputSettingsWindow::edit(const std::function<void(InputState&)>& change, bool structural)
{
    // The change is captured by reference, so it may only run before edit() returns. The key is
    // copied.
    engine_.store().patch(
        [key = inputKey, &change](ProductionState& state) {
            // The search goes through the state being patched, not through input(), so the change
            // lands in the list this patch is given. It stops at the first match, and without one
            // nothing is changed.
            for (InputState& candidate : state.inputs) {
                if (candidate.key == key) {
                    change(candidate);
                    return;
                }
            }
        },
        structural);
}

void InputSettingsWindow::onRefresh(std::function<void(const InputState&)> refresher)
{
    // Refreshers run in the order they were added and are kept until the window is destroyed.
    refreshers_.push_back(std::move(refresher));
}

void InputSettingsWindow::refresh()
{
    const InputState* current = input();
    if (!current) {
        close();
        return;
    }
    const QString title = QString::fromStdString(current->title);
    const QString windowTitleText = QStringLiteral("Input: %1 %2").arg(current->number).arg(title);
    // The text is set only when it differs, since refresh() runs on every store change, most of
    // which may not touch the title.
    if (windowTitle() != windowTitleText)
        setWindowTitle(windowTitleText);
    if (titleLabel_->text() != title)
        titleLabel_->setText(title);
    // Found again for each refresher: a reference into the input list must
    // not outlive a change of the list, whatever a refresher sets off.
    for (std::size_t i = 0; i < refreshers_.size(); ++i) {
        // The loop counts by index and reads the size each time, so a refresher added during the
        // run gets its turn. If one of them made the input go away, the rest are skipped.
        const InputState* now = input();
        if (!now)
            return;
        refreshers_[i](*now);
    }
}

InputState* InputSettingsWindow::input() const
{
    return engine_.store().inputByKey(inputKey);
}

void InputSettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // A line edit handles Return itself before passing it on to its parents, so stopping the key
    // here takes nothing from the field.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TabbedWindow::keyPressEvent(event);
}

bool InputSettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the press go on to its widget. A handler that answers true only keeps
    // the base class's filter from seeing it.
    if (event->type() == QEvent::MouseButtonPress && pressHandler && pressHandler(watched))
        return false;
    return TabbedWindow::eventFilter(watched, event);
}

void InputSettingsWindow::changeSource()
{
    // The key is copied because the window may be deleted before the timer fires. With qApp as the
    // context the call does not depend on this window, and it starts from the event loop, once the
    // click handler has returned.
    const std::string key = inputKey;
    close();
    QTimer::singleShot(0, qApp, [key] { changeInput(key, true, true); });
}

void InputSettingsWindow::paintViewOverlay(QPainter& painter, const QRect& rect)
{
    drawPositionGuides(painter, rect, positionGuides());
    const InputState* current = input();
    if (!current)
        return;
    // A luma key alone counts as keyed, even with the colour key switched off.
    if (current->colourKey.enabled || current->colourKey.lumaKey > 0) {
        painter.setPen(QColor(255, 255, 255, 120));
        painter.drawText(rect.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Keyed"));
    }
    if (pickingKeyColour) {
        const QPen pen(QColor(QStringLiteral("#FFD800")), 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the outline. In a rectangle 100 wide the outline runs
        // from 1 to 98 and the ink from 0 to 99, so the frame is not cut off at the edge.
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
        painter.drawText(rect.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("Click the colour to key"));
    }
}

void InputSettingsWindow::setPickingKeyColour(bool on)
{
    pickingKeyColour = on;
    view_->update();
}

void InputSettingsWindow::pickKeyColour(const QPoint& click)
{
    if (!pickingKeyColour)
        return;
    // Switched off before the picture is asked for, so a second click during the read does not
    // start another pick.
    setPickingKeyColour(false);
    const QRect rect = view_->viewRect();
    if (!rect.contains(click))
        return;  // the letterbox: pick mode ends, nothing is keyed
    // The click and the rectangle are kept as they were at the click, because the strip may have
    // another height by the time the picture arrives.
    readInputPicture(false, [this, click, rect](const QImage& picture) {
        const std::optional<QPoint> pixel = pickedPixel(click, rect, picture.size());
        const std::optional<QString> colour = pixel ? pixelColourName(picture, *pixel) : std::nullopt;
        if (!colour)
            return;  // no picture to pick from: "#000000" would key out black
        // Both fields go into one edit, so no refresher sees the key switched on with the old
        // colour.
        edit([name = colour->toStdString()](InputState& in) {
            in.colourKey.enabled = true;
            in.colourKey.colour = name;
        });
    });
}

void InputSettingsWindow::readInputPicture(bool small, std::function<void(const QImage&)> done)
{
    const ViewKind view{.kind = ViewKind::Input, .name = inputKey, .number = 0, .blackLevel = 0, .whiteLevel = 255};
    engine_.devices().makeGpuCurrent();  // for a read here, without a render thread
    readPictureLater(engine_.devices().compositor(), view, small ? QSize(160, 90) : QSize(), this, std::move(done));
}

}  // namespace kvn
