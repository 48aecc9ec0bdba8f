#pragma once
// The Teleprompter's two editing surfaces over one schema of 21 look and
// playback fields: the "Teleprompter" tab of the Input Settings window and
// the "Teleprompter" page of the Add Input dialog. The script ("text") and
// its file ("file") are edited by the page's editor and the Teleprompter
// window, not by the form. GUI thread.
#include "app/input_pages.h"
#include "sources/generated/params.h"

#include <QImage>
#include <QSize>

#include <string>

class QVBoxLayout;
class QWidget;

namespace kvn {
class Engine;
}

namespace kvn::presenter {

class Prompters;

const gen::Schema& prompterFields();

// The tab for the input of `inputKey`: the generic form under a header
// with the script's status, Load Script and Open Teleprompter Window.
QWidget* prompterSettingsTab(Engine& engine, Prompters& prompters, const std::string& inputKey);
void prompterTabHeader(Engine& engine, Prompters& prompters, const std::string& inputKey, QVBoxLayout* layout,
                       QWidget* page);

// The Add Input page; `result` makes the new input, or refuses an empty script.
QWidget* prompterInputPage(InputPageMaker& result);

// The page's preview: the parameter object drawn at `size` over a dark
// checker, `elapsedMs` after the page was built (always scrolling forwards,
// at least 20 lines a minute, starting again after the end).
QImage prompterPreview(const Json& params, QSize size, double elapsedMs);

}  // namespace kvn::presenter
