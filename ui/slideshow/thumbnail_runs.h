#pragma once
// Slide thumbnails drawn on a worker pool: a run reads the pictures (or the
// pages of a PDF document) one by one and hands each back to the GUI thread,
// where it lands only while the list still exists and still shows that run
// (its "kvnFill" number). The pool is drained and joined when the program is
// about to quit, so no run outlives the application.
#include <QString>
#include <QStringList>

class QListWidget;

namespace kvn {

inline constexpr int kThumbWidth = 288;
inline constexpr int kThumbHeight = 162;

// Starts a run of `count` thumbnails for `list` from `paths`, or from the
// pages of `document` when it is not empty; a newer run makes this one's
// late results stale. GUI thread.
void startThumbnailRun(QListWidget* list, const QStringList& paths, const QString& document, int count);

// Waits for every run to end (runs stop early); the program does so on
// about-to-quit, tests whenever they like. GUI thread.
void drainThumbnailRuns();

}  // namespace kvn
