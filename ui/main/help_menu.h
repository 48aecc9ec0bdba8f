#pragma once
// The Help button's menu: the changelog and the update check, the news
// channel, and the maker's pages (bug report, bug board, support, website)
// and the other vendor's user guide, opened in the default browser. The
// pages' addresses are settings (ext "helpLinks"). GUI thread.
#include <QString>
#include <QUrl>

class QWidget;

namespace kvn {

class Store;
struct AppSettings;

// The menu, shown modally below `button`'s bottom-left corner; its pages
// follow `store`'s settings.
void showHelpMenu(const Store& store, QWidget* button);

// The bug board with the fragment "new&v=<version>&os=<system>".
QUrl bugReportUrl(const AppSettings& settings);
// The same for a given version and system name (empty ones are left out).
QUrl bugReportUrl(const AppSettings& settings, const QString& version, const QString& system);

// Appends "&<name>=<value>" with the value percent-encoded (only letters,
// digits and "-._~" stay); nothing for an empty value.
void appendUrlParam(QString& text, const QString& name, const QString& value);

// The address of one page: "bugBoard", "support", "website" or "userGuide",
// from the settings when set there, else the built-in default.
QUrl helpLink(const AppSettings& settings, const char* page);

}  // namespace kvn
