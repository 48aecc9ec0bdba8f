/*
 * Shows a log's events as a six-column table in which a row is only an index into the log's event
 * list. reload() walks the events and keeps the indexes that pass kindFilter and search; data()
 * then goes from row to index to event each time a view asks. durations_ and running_ run parallel
 * to the log's events, not to the rows, so they too are looked up by event index. A changed filter
 * or search shows only after a reload that is forced or finds a new revision.
 */
#include "production/insight/asrun_model.h"

#include "production/insight/asrun_log.h"

#include <QColor>
#include <QDateTime>
#include <QFont>

namespace kvn::insight {

namespace {

constexpr int kColumns = 6;
const char* const kHeaders[kColumns] = {"Time", "Timecode", "Event", "Input", "Details", "Duration"};

QColor kindColour(const asrun::Event& e)
{
    using asrun::EventKind;
    switch (e.kind) {
    case EventKind::Program:
        return QColor(QStringLiteral("#0A7A2A"));
    case EventKind::Overlay:
        return QColor(e.on ? QStringLiteral("#B35C00") : QStringLiteral("#8A6A40"));
    case EventKind::Recording:
    case EventKind::Streaming:
    case EventKind::MultiCorder:
    case EventKind::External:
        return QColor(QStringLiteral("#B00000"));
    case EventKind::FadeToBlack:
        return QColor(QStringLiteral("#333333"));
    case EventKind::Marker:
        return QColor(QStringLiteral("#1659B8"));
    case EventKind::Preset:
        return QColor(QStringLiteral("#6A2C91"));
    default:
        return QColor(QStringLiteral("#5A6066"));
    }
}

bool containsText(const std::string& text, const QString& search)
{
    return QString::fromStdString(text).contains(search, Qt::CaseInsensitive);
}

}  // namespace

QString inputLabel(int number, const QString& title)
{
    // The number is filled in first, so a title that itself contains "%1" is not searched for
    // placeholders.
    return number != 0 ? QStringLiteral("%1 %2").arg(number).arg(title) : title;
}

AsRunModel::AsRunModel(const asrun::Log& log, QObject* parent) : QAbstractTableModel(parent), log_(log) {}

AsRunModel::~AsRunModel() = default;

int AsRunModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int AsRunModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant AsRunModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

QVariant AsRunModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || std::size_t(index.row()) >= rows_.size())
        return {};
    const std::size_t at = std::size_t(rows_[std::size_t(index.row())]);
    // rows_ dates from the last reload. If the log has shrunk since then, a stale index gives an
    // empty cell instead of reading past the end.
    if (at >= log_.events().size())
        return {};
    const asrun::Event& e = log_.events()[at];
    // -1 means no duration, which leaves column 5 blank.
    const double duration = at < durations_.size() ? durations_[at] : -1;
    const bool running = at < running_.size() && running_[at];
    // Shared by the display and tooltip roles, so a cell too narrow for its text shows the same
    // text in full on hover.
    const auto display = [&]() -> QString {
        switch (index.column()) {
        case 0:
            return QDateTime::fromMSecsSinceEpoch(qint64(e.time)).toString(QStringLiteral("HH:mm:ss.zzz"));
        case 1:
            return QString::fromStdString(log_.eventTimecode(e));
        case 2:
            return QString::fromStdString(e.event);
        case 3:
            return inputLabel(e.inputNumber, QString::fromStdString(e.inputTitle));
        case 4:
            return QString::fromStdString(e.details);
        case 5:
            if (duration < 0)
                return {};
            return QString::fromStdString(log_.timecodeForMs(duration)) + (running ? QStringLiteral(" ●") : QString());
        default:
            return {};
        }
    };
    switch (role) {
    case Qt::DisplayRole:
        return display();
    case Qt::ToolTipRole:
        if (index.column() == 1)
            return e.recording ? QStringLiteral("Recording timecode (since the recording started)")
                               : QStringLiteral("Session timecode (since Kavren started / the log was cleared)");
        return display();
    case Qt::ForegroundRole:
        if (index.column() == 1 && e.recording)
            return QColor(QStringLiteral("#C00000"));
        if (index.column() == 2)
            return kindColour(e);
        if (index.column() == 5 && running)
            return QColor(QStringLiteral("#0A7A2A"));
        return {};
    case Qt::FontRole:
        if (index.column() == 2 && (e.kind == asrun::EventKind::Program || e.kind == asrun::EventKind::Marker)) {
            QFont font;
            font.setWeight(QFont::Weight(700));
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool AsRunModel::reload(bool force)
{
    // The rows are still right, but the duration of a running event grows with time, so the
    // durations are fetched again and the cells repainted. Doing without a reset keeps the view's
    // selection. An empty table has no valid corner indexes, hence the check before the signal.
    if (!force && std::int64_t(log_.revision()) == revision_) {
        durations_ = log_.durations(&running_);
        if (!rows_.empty())
            Q_EMIT dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumns - 1));
        return false;
    }
    beginResetModel();
    revision_ = std::int64_t(log_.revision());
    rows_.clear();
    const auto& events = log_.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const asrun::Event& e = events[i];
        if (kindFilter != -1 && kindFilter != int(e.kind))
            continue;
        // The input number must match in full while the texts match in part: "1" finds input 1 by
        // number but not input 12, unless one of input 12's texts contains a 1.
        if (!search.isEmpty() && !containsText(e.event, search) && !containsText(e.inputTitle, search) &&
            !containsText(e.details, search) && !containsText(e.effect, search) &&
            search != QString::number(e.inputNumber))
            continue;
        rows_.push_back(int(i));
    }
    // Must come before endResetModel(), because views ask for data as soon as the reset ends and
    // would pair the new rows with old durations.
    durations_ = log_.durations(&running_);
    endResetModel();
    return true;
}

}  // namespace kvn::insight
