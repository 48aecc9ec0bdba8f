#pragma once
// The two pages every generated kind gets from its schema: the settings
// page of one input (edits its params key by key through store patches) and
// the kind's Add Input page (the form beside a live preview; the dialog asks
// it for the new input). GUI thread only.
#include "app/input_pages.h"
#include "sources/generated/params.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kvn::gen {

// A scroll area (no parent) over the form of the input with `inputKey` in
// `store`'s show, which outlives it; `extra` (may be empty) adds what stands
// above the form.
QWidget* settingsTab(Store& store, const std::string& inputKey, const Schema& schema,
                     std::function<void(QVBoxLayout* layout, QWidget* page)> extra);

// The Add Input page: the banner `hint`, the form with a 352 x 198 preview
// (repainted every 66 ms when `animate`), and `result` set to make one input
// of `typeName` from the current values (none when `accept` refuses).
// `preview`, `nameOf` and `accept` may be empty.
QWidget* inputPage(const QString& hint, const Schema& schema,
                   std::function<QImage(const Json& values, QSize size, double seconds)> preview, bool animate,
                   const std::string& typeName, std::function<std::string(const Json& values)> nameOf,
                   InputPageMaker& result, std::function<bool(const Json& values, QString& error)> accept);

// The frameless white scroll area of a settings page (no parent), and the
// page inside it: a "light" widget whose vertical layout (margins 14, 12,
// 14, 12; spacing 8) is returned, the widget in `content`.
QScrollArea* lightScrollArea();
QVBoxLayout* lightContent(QWidget*& content);

// The black banner that opens every Add Input page of a generated kind.
QLabel* hintLabel(const QString& text);

}  // namespace kvn::gen
