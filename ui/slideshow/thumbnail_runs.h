#pragma once
// Slide thumbnails drawn on a worker pool: a run reads the pictures (or the
// pages of a PDF document) one by one and hands each back to the GUI thread
// (at most eight waiting there), where it lands only while the list still
// exists and still shows that run (its "kvnFill" number). The pool is
// drained and joined when the program is about to quit, so no run outlives
// the application.
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class QObject;

namespace kvn {

inline constexpr int kThumbWidth = 288;
inline constexpr int kThumbHeight = 162;

// Starts a run of `count` thumbnails for `list` from `paths`, or from the
// pages of `document` when it is not empty; a newer run makes this one's
// late results stale. GUI thread.
void startThumbnailRun(QListWidget* list, const QStringList& paths, const QString& document, int count);

// Lists the pictures of `folder` (listImages) on the pool and hands them to
// `listed` on the GUI thread while `receiver` still exists. GUI thread.
void listPicturesLater(QObject* receiver, const QString& folder, std::function<void(const QStringList&)> listed);

// Waits for every run to end, applying their results meanwhile; tests use
// it (the program stops the runs on about-to-quit). GUI thread.
void drainThumbnailRuns();

}  // namespace kvn
