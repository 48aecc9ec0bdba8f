#pragma once
// What the rest of the program asks of the titles: template names, default
// states, field styles, pictures and previews, the catalogue, and keeping
// title inputs in line with their templates.
#include "model/title_state.h"
#include "titles/draw_ctx.h"

#include <QImage>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

class Store;
struct InputState;

// The text style each field of a template is drawn with when the input sets none.
std::map<std::string, TitleTextDefaults> titleFieldDefaults(const std::string& id);
// Gives the title inputs of `store`'s show without a usable title state
// their template's defaults.
void completeTitleInputs(Store& store);
// After a template was saved: every input of it in `store`'s show gets the
// template's fields, keeping its own of the same name.
void syncTitleInputsWithTemplate(Store& store, const std::string& id);

namespace titles {

struct TemplateThumb {
    std::string id, name, category;
    QImage image;  // null when no size was asked
    bool fromFile = false, ticker = false, stinger = false;
    std::string path;
};

bool hasTemplate(const std::string& id);
std::string templateId(const std::string& id);
std::string templateName(const std::string& id);
TitleState defaultTitleState(const std::string& id);
QImage renderTitleImage(const TitleState& state, int width, int height, double timeMs, double progress,
                        double tickerSeconds);
// The template's picture at that size, drawn on the caller's thread the
// first time.
QImage templateThumbnail(const std::string& id, int width, int height);
// The same drawn beside the caller: the first ask starts its drawing on a
// drawing thread (titles/title_drawer.h) and none comes until it is drawn
// (a transparent one when the template draws nothing), as a window's
// previews are. Any thread.
std::optional<QImage> templateThumbnailBeside(const std::string& id, int width, int height);
// The quit: the thumbnails being drawn beside stop at their next layer and
// are waited for; none is drawn after. GUI thread.
void stopThumbnailsBeside();
// Every template, with its thumbnail when a size is asked: drawn now, or
// with `beside` as templateThumbnailBeside gives it (null until drawn).
std::vector<TemplateThumb> templateThumbnails(int width, int height, bool beside = false);
void adoptTemplate(TitleState& state, const std::string& id);

const std::vector<std::string>& categoryOrder();
const std::vector<std::pair<std::string, std::string>>& timeFormatPresets();

// The title windows' openers; each returns a grabber of its window. Empty
// until the title designer arrives.
struct TitleWindows {
    std::function<std::function<QImage()>(const QString& file)> openDesigner;
    std::function<std::function<QImage()>(const std::string& inputKey)> openEditor;
};
TitleWindows& titleWindows();

}  // namespace titles
}  // namespace kvn
