#pragma once
// What the Statistics window shows, tab by tab, and the counting baselines
// its Reset sets. The baselines, timing histories and OMT rate memory are
// process-wide and outlive the window. GUI thread.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QLabel;
class QTabBar;
class QTableWidget;

namespace kvn {

class Engine;

// The window's parts that a refresh writes.
struct StatisticsView {
    QTabBar* tabs = nullptr;
    QLabel* footer = nullptr;
    QTableWidget* table = nullptr;
};

// One tab's content: its headers, rows and footer text.
struct StatisticsTab {
    QStringList headers;
    std::vector<QStringList> rows;
    QString footer;
};

// The tab titles in order: "Overview", "SRT", "Encoders", "NDI / OMT", "Fill + Key".
const QStringList& statisticsTabTitles();

// "-" for a negative value, else fixed notation with that many decimals.
QString formatOrDash(double value, int decimals);
// "-" for negative, else "%1 MB" of bytes / 1048576 at 1 decimal.
QString formatMegabytes(double bytes);

// The content of the tab of that title at `nowMs` (ms since the epoch);
// the Overview adds a sample to each live input's timing history.
StatisticsTab buildStatisticsTab(Engine& engine, const QString& title, std::int64_t nowMs);

// Rebuilds the current tab into the view (headers only when they differ).
void refreshStatistics(Engine& engine, StatisticsView& view);
// Restarts the dropped counts of the output and the inputs from now, then refreshes.
void resetStatistics(Engine& engine, StatisticsView& view);

}  // namespace kvn
