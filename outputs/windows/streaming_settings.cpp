/*
 * Edits a private copy of the streaming profiles, with one profile and one slot current, and
 * starts or stops streams from it. Selecting, adding or removing something changes the indices or
 * the copy and then calls refresh(), which refills the controls and ends in updateStatus(). The
 * store sees edits only through save(), which also runs before every start or stop. Status is
 * joined from two sources: the outputs say whether a slot runs, the store's status how far its
 * connection has come. A timer, the store and the session list all lead to updateStatus().
 */
#include "outputs/windows/streaming_settings.h"

#include "engine/engine.h"
#include "model/function_call.h"
#include "model/store.h"
#include "outputs/encoder/encoder_params.h"
#include "outputs/outputs.h"
#include "outputs/windows/recording_windows.h"
#include "outputs/windows/window_text.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kvn {

namespace {

const QString kBoxTitle = QStringLiteral("Kavren");

// The selector carries the object name, as in "QFrame#streamRow1", so the border stays on the row
// itself. QLabel derives from QFrame, so a plain "QFrame" rule would box the labels inside as
// well.
QString rowSheet(const QString& name, bool current)
{
    return QStringLiteral("QFrame#") + name
           + (current ? QStringLiteral("{background:#1F3A24;border:1px solid #2E7D32;border-radius:3px;}")
                      : QStringLiteral("{background:#1A1E22;border:1px solid #2A3036;border-radius:3px;}"));
}

// Calls the setter only when the getter's value differs. The rows are redone at least once a
// second, and mostly unchanged texts would otherwise be set again each time.
template <class W, class T> void setIfChanged(W* widget, const T& value, T (W::*get)() const, void (W::*set)(const T&))
{
    if ((widget->*get)() != value)
        (widget->*set)(value);
}

}  // namespace

StreamRow::StreamRow(std::function<void()> onClick, QWidget* parent) : QFrame(parent), onClick_(std::move(onClick)) {}

StreamRow::~StreamRow() = default;

void StreamRow::mousePressEvent(QMouseEvent* event)
{
    // A press on the row's labels arrives here too, since they pass it on to their parent. The
    // check keeps an empty callback from being called, which would throw.
    if (event->button() == Qt::LeftButton && onClick_)
        onClick_();
    QFrame::mousePressEvent(event);
}

StreamingSettingsWin::StreamingSettingsWin(Engine& engine, Outputs& outputs, QWidget* parent)
    : Window(QStringLiteral("Streaming Settings"), 960, 640, parent, true), engine_(engine), outputs_(outputs)
{
    Store& store = engine.store();
    profiles_ = store.settings.streaming.profiles;
    // Leaves at least one profile, five slots in each and a valid index. profile(), slot() and the
    // loops over kStreamSlots index without checks and rely on this, so it has to come before
    // anything that shows a profile.
    profile_ = normaliseProfiles(profiles_, store.settings.streaming.selectedProfile, store.state.streamingDestinations);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* profileBar = new QHBoxLayout;
    profileBar->setSpacing(6);
    auto* profileLabel = new QLabel(QStringLiteral("Profile"), body);
    profileLabel->setFixedWidth(60);
    profileList_ = new QComboBox(body);
    profileList_->setObjectName(QStringLiteral("streamProfile"));
    profileList_->setFixedWidth(220);
    auto* add = new Btn(QStringLiteral("Add"), QString(), body);
    auto* remove = new Btn(QStringLiteral("Delete"), QString(), body);
    profileBar->addWidget(profileLabel);
    profileBar->addWidget(profileList_);
    profileBar->addWidget(add);
    profileBar->addWidget(remove);
    profileBar->addStretch(1);
    bodyLayout->addLayout(profileBar);

    auto* mainRow = new QHBoxLayout;
    mainRow->setSpacing(10);
    auto* streams = new QGroupBox(QStringLiteral("Streams"), body);
    streams->setFixedWidth(280);
    auto* streamColumn = new QVBoxLayout(streams);
    streamColumn->setSpacing(4);
    streamColumn->setContentsMargins(6, 8, 6, 6);
    for (int i = 0; i < kStreamSlots; ++i) {
        Row row;
        row.frame = new StreamRow(
            [this, i] {
                // A click on the row already shown does nothing, so the editor is not refilled
                // under the user.
                if (i != stream_)
                    selectStream(i);
            },
            streams);
        // Object names count from 1 and slots from 0: slot 0 is "streamRow1". updateRows() builds
        // the style selector from this name, so each row needs its own.
        row.frame->setObjectName(QStringLiteral("streamRow%1").arg(i + 1));
        row.frame->setCursor(Qt::PointingHandCursor);
        auto* grid = new QGridLayout(row.frame);
        grid->setContentsMargins(8, 5, 6, 5);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(1);
        row.name = new QLabel(row.frame);
        row.name->setStyleSheet(QStringLiteral("font-weight:700;"));
        row.start = new Btn(QStringLiteral("Start"), QString(), row.frame);
        row.start->setFixedWidth(62);
        row.start->setObjectName(QStringLiteral("streamStart%1").arg(i + 1));
        row.status = new QLabel(row.frame);
        row.status->setTextFormat(Qt::RichText);
        row.status->setObjectName(QStringLiteral("streamStatus%1").arg(i + 1));
        grid->addWidget(row.name, 0, 0);
        grid->addWidget(row.start, 0, 1, Qt::AlignVCenter);
        grid->addWidget(row.status, 1, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        streamColumn->addWidget(row.frame);
        // Start or stop is decided at the click from the stream's real state, not from the
        // button's text, which may lag behind until the next update.
        connect(row.start, &QPushButton::clicked, this, [this, i] {
            runStreamingFunction(outputs_.streams().isStreaming(i) ? "StopStreaming" : "StartStreaming", i);
        });
        rows_.push_back(row);
    }
    streamColumn->addStretch(1);
    mainRow->addWidget(streams);

    editor_ = new QGroupBox(body);
    auto* editorColumn = new QVBoxLayout(editor_);
    editorColumn->setSpacing(0);
    auto* form = new QGridLayout;
    form->setVerticalSpacing(7);
    editorColumn->addLayout(form);
    editorColumn->addStretch(1);
    mainRow->addWidget(editor_, 1);
    bodyLayout->addLayout(mainRow, 1);
    buildEditor(form);

    message_ = new QLabel(body);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color:#FF8A80;"));
    bodyLayout->addWidget(message_);
    summary_ = new QLabel(body);
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::RichText);
    summary_->setObjectName(QStringLiteral("streamsLive"));
    bodyLayout->addWidget(summary_);

    // updateStatus() calls setLive() on this button, so it has to be a Btn and not just the
    // QPushButton that addButton() is declared to give.
    startAll_ = qobject_cast<Btn*>(addButton(QStringLiteral("Start All"), false, true));
    QPushButton* viewStatus = addButton(QStringLiteral("View Status"), false, true);
    QPushButton* saveClose = addButton(QStringLiteral("Save and Close"), true, false);
    connect(startAll_, &QPushButton::clicked, this, [this] {
        bool any = false;
        // One running slot is enough to make this a stop of all: with only slot 2 running the call
        // is "StopStreaming" with -1. The button's text follows the same rule in updateStatus(),
        // because link() is Off exactly when running() is false.
        for (int i = 0; i < kStreamSlots; ++i)
            any = any || running(i);
        runStreamingFunction(any ? "StopStreaming" : "StartStreaming", -1);
    });
    connect(viewStatus, &QPushButton::clicked, this, [this] { openStreamingStatus(engine_, outputs_); });
    connect(saveClose, &QPushButton::clicked, this, [this] {
        save();
        close();
    });
    // Refilling the list emits this signal as well: clear() reports -1 and the first addItem()
    // reports 0. Without the loading_ check that 0 would switch to the first profile and enter
    // refresh() again.
    connect(profileList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!loading_ && index >= 0)
            selectProfile(index);
    });
    connect(add, &QPushButton::clicked, this, &StreamingSettingsWin::addProfile);
    connect(remove, &QPushButton::clicked, this, &StreamingSettingsWin::deleteProfile);

    // The row texts depend on the time handed to rowStatus(), so they have to be redone even when
    // nothing else happens. The two signals below bring real changes in without waiting for the
    // next tick.
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &StreamingSettingsWin::updateStatus);
    timer_.start();
    connect(&store, &Store::changed, this, &StreamingSettingsWin::updateStatus);
    connect(&outputs, &Outputs::sessionsChanged, this, &StreamingSettingsWin::updateStatus);
    // Comes last because it reaches into the rows, the summary and the Start All button, which
    // must all exist by then.
    refresh();
}

StreamingSettingsWin::~StreamingSettingsWin() = default;

void StreamingSettingsWin::refresh()
{
    // Marks the changes below as the window's own, not the user's. It is a plain flag, not a
    // counter, so a refresh() nested inside this one would clear it too early. The indices must
    // already be valid here.
    loading_ = true;
    profileList_->clear();
    for (const StreamingProfile& p : profiles_)
        profileList_->addItem(qtext(p.name));
    profileList_->setCurrentIndex(profile_);
    editor_->setTitle(QStringLiteral("Stream %1").arg(stream_ + 1));
    showDestination();
    showQuality();
    showApplication();
    loading_ = false;
    updateStatus();
}

void StreamingSettingsWin::save()
{
    // The settings take all profiles and the index. The copies fix what is written, whatever runs
    // in answer to the store's change.
    const std::vector<StreamingProfile> profiles = profiles_;
    const int selected = profile_;
    Store& store = engine_.store();
    store.patchSettings([&](AppSettings& s) {
        s.streaming.profiles = profiles;
        s.streaming.selectedProfile = selected;
    });
    // The show gets only the current profile's part. The two writes belong together: on the next
    // opening normaliseProfiles() lays the show's destinations over the selected profile, so
    // settings written alone would lose their edits to the show's older values.
    const StreamingProfile current = profile();
    store.patch(
        [&](ProductionState& show) {
            show.streamingDestinations = current.destinations;
            show.streamingProfile = current.name;
        },
        true);
}

void StreamingSettingsWin::selectProfile(int index)
{
    // With three profiles an index of 7 becomes 2. The slot shown stays the same across a change
    // of profile.
    profile_ = std::clamp(index, 0, int(profiles_.size()) - 1);
    refresh();
}

void StreamingSettingsWin::selectStream(int slot)
{
    stream_ = std::clamp(slot, 0, kStreamSlots - 1);
    refresh();
}

void StreamingSettingsWin::addProfile()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("Profile"), QStringLiteral("Name"), QLineEdit::Normal, QString(), &ok);
    if (ok)
        addProfileNamed(name);
}

bool StreamingSettingsWin::addProfileNamed(const QString& typed)
{
    const QString name = typed.trimmed();
    // An empty or blank name is refused silently; only a taken one brings up the box.
    if (name.isEmpty())
        return false;
    // The comparison uses the trimmed name without letter case, so " main " collides with "Main".
    for (const StreamingProfile& p : profiles_)
        if (qtext(p.name).compare(name, Qt::CaseInsensitive) == 0) {
            showWarning(QStringLiteral("A profile with this name already exists."), kBoxTitle);
            return false;
        }
    // Taken by value, with all destinations of the current profile, since push_back() may move the
    // vector's elements. The new profile becomes the current one and stays in the working copy
    // until save().
    StreamingProfile copy = profile();
    copy.name = name.toStdString();
    profiles_.push_back(std::move(copy));
    profile_ = int(profiles_.size()) - 1;
    refresh();
    return true;
}

void StreamingSettingsWin::deleteProfile()
{
    // Checked before the question, so nobody confirms a removal that is then refused.
    // removeCurrentProfile() checks again because it can be called directly.
    if (profiles_.size() < 2) {
        showWarning(QStringLiteral("At least one streaming profile is required."), kBoxTitle);
        return;
    }
    if (confirmQuestion(QStringLiteral("Delete profile ") + qtext(profile().name) + QStringLiteral("?"), kBoxTitle))
        removeCurrentProfile();
}

bool StreamingSettingsWin::removeCurrentProfile()
{
    if (profiles_.size() < 2) {
        showWarning(QStringLiteral("At least one streaming profile is required."), kBoxTitle);
        return false;
    }
    profiles_.erase(profiles_.begin() + profile_);
    // The profile before the removed one becomes current: index 2 gives 1. Index 0 stays 0 and now
    // means the profile that moved up. The size check above ensures that one is left.
    profile_ = std::max(profile_ - 1, 0);
    refresh();
    return true;
}

bool StreamingSettingsWin::running(int slot) const { return outputs_.streams().isStreaming(slot); }

StreamLink StreamingSettingsWin::link(int slot) const
{
    // Asked first, so a stopped slot is Off even while the store's status still describes its last
    // connection.
    if (!running(slot))
        return StreamLink::Off;
    // Running before the status says so: connecting.
    const StreamLink told = streamLink(engine_.store().state.outputsStatus, std::size_t(slot));
    return told == StreamLink::Off ? StreamLink::Connecting : told;
}

void StreamingSettingsWin::updateStatus()
{
    std::vector<StreamLink> links(kStreamSlots);
    bool any = false;
    for (int i = 0; i < kStreamSlots; ++i) {
        links[size_t(i)] = link(i);
        any = any || links[size_t(i)] != StreamLink::Off;
    }
    startAll_->setText(any ? QStringLiteral("Stop All") : QStringLiteral("Start All"));
    startAll_->setLive(any);
    updateRows();
    const QString summary = streamsSummary(profile(), links);
    if (summary_->text() != summary)
        summary_->setText(summary);
}

void StreamingSettingsWin::updateRows()
{
    // Sessions and time are read once, so that all five rows describe the same moment.
    const std::vector<OutputSessionInfo> sessions = outputs_.sessions();
    const std::vector<std::string>& reasons = engine_.store().state.outputsStatus.streamingReason;
    const double now = enc::epochMs();
    for (int i = 0; i < kStreamSlots; ++i) {
        Row& row = rows_[size_t(i)];
        const StreamingDestination& d = profile().destinations[size_t(i)];
        const bool on = running(i);
        const QString name = QString::number(i + 1) + QStringLiteral("  ")
                             + (d.destination == "None" ? QStringLiteral("Not used") : qtext(d.destination));
        setIfChanged(row.name, name, &QLabel::text, &QLabel::setText);
        // The list of reasons may be shorter than the slots: with two entries, the third to fifth
        // rows get an empty reason.
        const QString reason = i < int(reasons.size()) ? qtext(reasons[size_t(i)]) : QString();
        const RowStatus status = rowStatus(profile(), i, link(i), reason, sessions, now);
        setIfChanged(row.status, status.text, &QLabel::text, &QLabel::setText);
        // toolTip() and setToolTip() are members of QWidget while the widget is a QLabel, so the
        // template types cannot be deduced and are named here.
        setIfChanged<QWidget, QString>(row.status, status.tooltip, &QWidget::toolTip, &QWidget::setToolTip);
        row.start->setText(on ? QStringLiteral("Stop") : QStringLiteral("Start"));
        row.start->setLive(on);
        // A running slot can be stopped whatever its destination has been edited to since; a
        // stopped one needs a destination that is ready.
        row.start->setEnabled(on || (d.destination != "None" && isStreamReady(d)));
        // Compared first: setting a sheet re-polishes the row.
        const QString sheet = rowSheet(row.frame->objectName(), i == stream_);
        if (row.frame->styleSheet() != sheet)
            row.frame->setStyleSheet(sheet);
    }
}

void StreamingSettingsWin::runStreamingFunction(const std::string& name, int slot)
{
    // The call carries only a slot number, so edits in the working copy reach the function through
    // the store alone.
    save();
    FunctionCall call = makeFunctionCall(name);
    call.params["Input"] = "";
    // Slot 2, the third stream, is sent as "2"; a negative slot is sent as an empty text and means
    // every stream.
    call.params["Value"] = slot < 0 ? std::string() : std::to_string(slot);
    std::string error;
    if (!engine_.tryExecute(call, &error))
        showWarning(qtext(error), QStringLiteral("Kavren Error"));
    // Also runs after a failure, so the buttons show the real state without waiting for the timer.
    updateStatus();
}

bool StreamingSettingsWin::isStreamReady(const StreamingDestination& destination) const
{
    // The kvn:: prefix picks the free function. Without it the name would mean this method, which
    // would call itself without end.
    return kvn::isStreamReady(destination);
}

StreamingQualitySettings StreamingSettingsWin::effectiveQuality(int slot) const
{
    // Answers from the working copy, so edits not yet saved are included.
    return kvn::effectiveQuality(profile(), slot);
}

StreamFigures StreamingSettingsWin::streamFigures(int slot) const { return kvn::streamFigures(profile(), slot); }

}  // namespace kvn
