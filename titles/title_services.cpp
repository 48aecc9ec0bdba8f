/*
 * Serves the rest of the program with what it needs from templates: default states, rendered
 * images, thumbnails, text defaults and the fields of title inputs. Ids are resolved by
 * findTemplate, and the default fields for a missing template come from fallbackTemplate.
 * Thumbnails are drawn by the caller or on a shared drawing thread and meet in one cache under
 * templateLock. stopThumbnailsBeside ends the drawings on those threads and waits for them.
 * completeTitleInputs fills inputs whose GT file arrived late, and syncTitleInputsWithTemplate
 * brings inputs in line with a changed template.
 */
#include "titles/title_services.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/gt_reads.h"
#include "titles/image_cache.h"
#include "titles/title_files.h"
#include "titles/title_kind.h"
#include "titles/title_drawer.h"
#include "titles/title_source.h"

#include <QDateTime>
#include <QPainter>
#include <condition_variable>
#include <mutex>
#include <set>

namespace kvn {
namespace titles {
namespace {

std::mutex& defaultsMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::map<std::string, TitleTextDefaults>>& defaultsCache()
{
    static std::map<std::string, std::map<std::string, TitleTextDefaults>> cache;
    return cache;
}

const std::vector<TitleField>& defaultFields(const TplPtr& tpl) { return tpl ? tpl->fields : fallbackTemplate().fields; }

// Takes the new template's order and set of fields, with the input's own field where one matches.
// With sameType an Image field named Logo is not carried over to a Text field named Logo.
std::vector<TitleField> rebuildFields(const std::vector<TitleField>& own, const std::vector<TitleField>& fresh,
                                      bool sameType)
{
    std::vector<TitleField> out;
    for (const TitleField& d : fresh) {
        const auto mine = std::find_if(own.begin(), own.end(), [&](const TitleField& f) {
            return f.name == d.name && (!sameType || f.type == d.type);
        });
        out.push_back(mine != own.end() ? *mine : d);
    }
    return out;
}

}  // namespace

// False also while a GT file is still being read: the lookup starts the read, and a later call
// finds the template.
bool hasTemplate(const std::string& id) { return findTemplate(id) != nullptr; }

std::string templateId(const std::string& id)
{
    const TplPtr t = findTemplate(id);
    return t ? t->id : std::string();
}

std::string templateName(const std::string& id)
{
    const TplPtr t = findTemplate(id);
    return t ? t->name : std::string();
}

TitleState defaultTitleState(const std::string& given)
{
    const std::string id = given.empty() ? "classic-Blue" : given;
    const TplPtr tpl = findTemplate(id);
    TitleState state;
    // A display name given as the id is stored as the template's own id; an unknown id is kept as
    // given, so that it can still resolve later.
    state.templateId = tpl ? tpl->id : id;
    // A GT file being read gives its fields once it is in (completeTitleInputs).
    if (tpl || !gtTitleBeingRead(QString::fromStdString(id)))
        state.fields = defaultFields(tpl);
    state.countdown.duration = 300000;
    state.countdown.format = "mm:ss";
    state.tickerSpeed = 5;
    return state;
}

QImage renderTitleImage(const TitleState& state, int width, int height, double timeMs, double progress,
                        double tickerSeconds)
{
    QImage image(std::max(width < 2 ? 1 : width, 1), std::max(height < 2 ? 1 : height, 1),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderTitle(painter, image.width(), image.height(), state, timeMs, progress, tickerSeconds, {});
    return image;
}

namespace {

// Uses the resolved id, so a name and an id of the same template share one entry, such as
// classic-Blue@320x180. invalidateThumbnails relies on the id standing right before the @.
std::string thumbnailKey(const TplPtr& tpl, const std::string& id, int width, int height)
{
    return (tpl ? tpl->id : id) + "@" + std::to_string(width) + "x" + std::to_string(height);
}

QImage drawThumbnail(const TitleState& state, const TplPtr& tpl, int width, int height)
{
    return renderTitleImage(state, width, height, clockMs(), tpl && tpl->stinger ? 0.45 : 1, 8);
}

// Thumbnails being drawn beside the caller, by key; under templateLock.
std::set<std::string>& thumbnailsDrawn()
{
    static std::set<std::string> keys;
    return keys;
}

// The drawings of thumbnails beside the caller under way, which the quit
// stops at their next layer and waits for: none draws with the fonts of
// an application that is gone.
struct BesideDrawings {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    // Written under the mutex but atomic, because a drawing under way reads it between layers
    // without the lock.
    std::atomic<bool> stop{false};
};

BesideDrawings& besideDrawings()
{
    static BesideDrawings* drawings = new BesideDrawings;  // a drawing thread may outlive the statics
    return *drawings;
}

// A drawing thread: the thumbnail, null when the quit stopped it.
QImage drawThumbnailBeside(const TitleState& state, const TplPtr& tpl, int width, int height)
{
    BesideDrawings& d = besideDrawings();
    {
        std::lock_guard lock(d.mutex);
        // Testing stop and counting up under one lock leaves no gap: a drawing either is counted
        // before the quit sets stop, and is waited for, or sees stop and does not begin.
        if (d.stop)
            return {};
        ++d.running;
    }
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const TitleDrawing drawing{std::make_shared<const TitleState>(state), tpl,
                                   std::make_shared<const std::vector<std::string>>(boundTexts(state, {})),
                                   QDateTime::currentDateTime(), image.size(), clockMs(),
                                   tpl && tpl->stinger ? 0.45 : 1, 8};
        // Drawn without the mutex, or stop could not be set until the drawing was over.
        drawTitle(painter, drawing, &d.stop);
    }
    std::lock_guard lock(d.mutex);
    --d.running;
    d.idle.notify_all();
    return d.stop ? QImage() : image;
}

}  // namespace

QImage templateThumbnail(const std::string& id, int width, int height)
{
    const TplPtr tpl = findTemplate(id);
    const std::string key = thumbnailKey(tpl, id, width, height);
    {
        std::lock_guard lock(templateLock());
        if (const auto it = thumbnailCache().find(key); it != thumbnailCache().end() && !it->second.isNull())
            return it->second;
    }
    // A value that differs after the drawing is the sign that a picture was still to come, so this
    // has to be read before the drawing starts.
    const int awaited = picturesAwaited();
    const QImage image = drawThumbnail(defaultTitleState(id), tpl, width, height);
    // Drawn before its pictures arrived (read beside the GUI thread): drawn again when next asked for.
    if (picturesAwaited() != awaited)
        return image;
    std::lock_guard lock(templateLock());
    thumbnailCache()[key] = image;
    return image;
}

// Does not wait for a drawing: it returns the cached thumbnail or nothing, and the caller asks
// again later to get the picture.
std::optional<QImage> templateThumbnailBeside(const std::string& id, int width, int height)
{
    const TplPtr tpl = findTemplate(id);
    const std::string key = thumbnailKey(tpl, id, width, height);
    {
        std::lock_guard lock(templateLock());
        if (const auto it = thumbnailCache().find(key); it != thumbnailCache().end())
            return it->second;
        // The cache lookup and this entry share one lock, so a key has one drawing under way; a
        // second request for it comes back with nothing.
        if (!thumbnailsDrawn().insert(key).second)
            return std::nullopt;
    }
    // A title of many long layers takes seconds to draw, even this small.
    drawBeside([state = defaultTitleState(id), tpl, id, key, width, height] {
        const int awaited = picturesAwaited();
        QImage image = drawThumbnailBeside(state, tpl, width, height);
        std::lock_guard lock(templateLock());
        // Released whether or not the image is kept, or this key would not be drawn again. The
        // lookup that follows runs with the lock held and starts no GT read, since it only checks
        // that the template is still the same.
        thumbnailsDrawn().erase(key);
        // A template read again meanwhile, or drawn before its pictures
        // arrived, is drawn anew when next asked.
        if (!image.isNull() && findTemplate(id, false) == tpl && picturesAwaited() == awaited)
            thumbnailCache()[key] = std::move(image);
    });
    return std::nullopt;
}

void stopThumbnailsBeside()
{
    BesideDrawings& d = besideDrawings();
    std::unique_lock lock(d.mutex);
    // Stays set from here on: a thumbnail begun beside the caller afterwards comes back null and
    // is not cached. The wait lets go of the mutex, which the running drawings need to count down.
    d.stop = true;
    d.idle.wait(lock, [&] { return d.running == 0; });
}

std::vector<TemplateThumb> templateThumbnails(int width, int height, bool beside)
{
    loadStoredTitles();
    loadBundledTitles();
    std::vector<TplPtr> list;
    {
        // Copied so that the lock is free while drawing; the shared pointers keep the templates
        // alive should the list change.
        std::lock_guard lock(templateLock());
        list = allTemplates();
    }
    std::vector<TemplateThumb> out;
    for (const TplPtr& t : list) {
        TemplateThumb thumb{t->id, t->name, t->category, {}, t->fromFile, t->ticker, t->stinger, t->path.toStdString()};
        // A width or height of 0 lists the templates without pictures. With beside, a thumbnail
        // not drawn yet is an empty image in this answer.
        if (width > 0 && height > 0)
            thumb.image = beside ? templateThumbnailBeside(t->id, width, height).value_or(QImage())
                                 : templateThumbnail(t->id, width, height);
        out.push_back(std::move(thumb));
    }
    return out;
}

// An unknown id leaves the state as it was. Own fields survive where both name and type match; the
// others take the template's.
void adoptTemplate(TitleState& state, const std::string& id)
{
    const TplPtr tpl = findTemplate(id);
    if (!tpl)
        return;
    state.fields = rebuildFields(state.fields, tpl->fields, true);
    state.templateId = tpl->id;
}

const std::vector<std::string>& categoryOrder()
{
    static const std::vector<std::string> order{"GT Title",  "GT Ticker", "GT ScoreBoard", "GT Social",
                                                "GT Stingers", "GT Text", "GT Timer",      "GT Vertical",
                                                "MultiView", "Legacy",    "Custom"};
    return order;
}

const std::vector<std::pair<std::string, std::string>>& timeFormatPresets()
{
    static const std::vector<std::pair<std::string, std::string>> presets{
        {"Time of day 24 hour 00-24", "{0:HH:mm:ss}"},
        {"Time of day 24 hour 0-24", "{0:H:mm:ss}"},
        {"Time of day 12 hour 00-12", "{0:hh:mm:ss}"},
        {"Time of day 12 hour 0-12", "{0:h:mm:ss}"},
        {"Time of day 12 hour 0-12 with AM PM", "{0:h:mm tt}"},
        {"Countdown to Time", "{0:3:00 PM|HH:mm:ss}"},
        {"Date International", "{0:dd/MM/yy}"},
        {"Date USA", "{0:MM/dd/yy}"},
        {"Date and Time", "{0:dd/MM/yy H:mm:ss}"},
    };
    return presets;
}

TitleWindows& titleWindows()
{
    static TitleWindows windows;
    return windows;
}

}  // namespace titles

// Draws the template into an image that is thrown away, to collect the text defaults the drawing
// reports through ctx.defaults.
std::map<std::string, TitleTextDefaults> titleFieldDefaults(const std::string& id)
{
    const titles::TplPtr tpl = titles::findTemplate(id);
    const std::string key = tpl ? tpl->id : id;
    {
        std::lock_guard lock(titles::defaultsMutex());
        const auto& cache = titles::defaultsCache();
        // A template from a file is drawn anew each time, as a reload may bring other defaults
        // under the same id.
        if (const auto it = cache.find(key); it != cache.end() && !(tpl && tpl->fromFile))
            return it->second;
    }
    const titles::Tpl& t = tpl ? *tpl : titles::fallbackTemplate();
    std::map<std::string, TitleTextDefaults> found;
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TitleState state;
    state.templateId = t.id;
    state.fields = t.fields;
    {
        QPainter painter(&image);
        titles::DrawCtx ctx;
        ctx.painter = &painter;
        ctx.width = 480;
        ctx.height = 270;
        ctx.progress = t.stinger ? 0.5 : 1;
        ctx.state = &state;
        ctx.field = [](const std::string&) -> const TitleField* { return nullptr; };
        // An empty or unknown text is given as X, so that the drawing has a text to work on.
        ctx.text = [&t](const std::string& name) {
            for (const TitleField& f : t.fields)
                if (f.name == name)
                    return f.value.empty() ? std::string("X") : f.value;
            return std::string("X");
        };
        ctx.defaults = &found;
        try {
            if (t.draw)
                t.draw(ctx);
        } catch (const std::exception&) {
        }
    }
    std::lock_guard lock(titles::defaultsMutex());
    titles::defaultsCache()[key] = found;
    return found;
}

void completeTitleInputs(Store& store)
{
    // An input without fields takes its template's once there is one: a GT
    // file's once it is read, the fallback's once it failed.
    auto needs = [](const InputState& input) {
        if (input.type != kTitleType)
            return false;
        if (!input.gt)
            return true;
        const std::string& id = input.gt->templateId;
        if (!input.gt->fields.empty())
            return false;
        const titles::TplPtr tpl = titles::findTemplate(id);
        // A template that has no fields under an unchanged id needs nothing; without this test its
        // inputs would be patched again at each call.
        if (tpl)
            return !tpl->fields.empty() || tpl->id != id;
        // An id that has no template and is no GT file is left as it is.
        const QString file = QString::fromStdString(id);
        return titles::isGtFile(file) && !titles::gtTitleBeingRead(file);
    };
    if (std::none_of(store.state.inputs.begin(), store.state.inputs.end(), needs))
        return;
    store.patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (!needs(input))
                    continue;
                if (!input.gt) {
                    input.gt = titles::defaultTitleState(input.source.path.value_or("classic-Blue"));
                    continue;
                }
                const TitleState d = titles::defaultTitleState(input.gt->templateId);
                input.gt->templateId = d.templateId;
                input.gt->fields = d.fields;
                if (input.title == "Title")
                    input.title = titles::templateName(d.templateId);
            }
        },
        false);
}

void syncTitleInputsWithTemplate(Store& store, const std::string& id)
{
    const titles::TplPtr tpl = titles::findTemplate(id);
    // The inputs are compared with the id as given, so it has to be the template's own id and not
    // another name findTemplate accepts.
    if (!tpl || std::none_of(store.state.inputs.begin(), store.state.inputs.end(),
                             [&](const InputState& i) { return i.gt && i.gt->templateId == id; }))
        return;
    store.patch(
        [&](ProductionState& state) {
            // Fields are matched by name alone here, unlike in adoptTemplate; those the template
            // dropped go, and new ones come in with their defaults.
            for (InputState& input : state.inputs)
                if (input.gt && input.gt->templateId == id)
                    input.gt->fields = titles::rebuildFields(input.gt->fields, tpl->fields, false);
        },
        true);
}

}  // namespace kvn
