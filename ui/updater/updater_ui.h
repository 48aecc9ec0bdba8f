#pragma once
// The updater's windows: the status-line label that shows the running
// version and offers an available update, the update dialog with its
// download, What's New, and the report after the installer restarted the
// program. GUI thread only.
#include <QString>

class QLabel;
class QTextBrowser;
class QWidget;

namespace kvn {
class Store;
}

namespace kvn::updater {

// The status label, created as a child of `parent`; at most one lives. Its
// link opens the update dialog over `store`.
QWidget* makeStatusLabel(QWidget* parent, const Store& store);
void refreshStatusLabel();
// The label's current rich text, empty when there is none.
QString statusLabelText();

// Opens or raises the update dialog; without a known update, a manual check.
// Before a download it asks whether to stop the outputs running in `store`'s show.
void showUpdateDialog(const Store& store);

// Opens or raises What's New, then starts a silent check.
void showChangelog();
void fillWhatsNew(QLabel* header, QTextBrowser* browser);

// The report for "--update-result=<result>".
void showUpdateResult(const QString& result);

}  // namespace kvn::updater
