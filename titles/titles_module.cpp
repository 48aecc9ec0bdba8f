// Module "titles": the Title input's source, the title files of the user,
// the catalogue and engine hooks, the title dialogs and hidden functions,
// and title inputs kept complete.
#include "app/module_context.h"
#include "app/title_editor_hooks.h"
#include "app/module_registry.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/running_sources.h"
#include "model/function_registry.h"
#include "model/input_defaults.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "platform/held_folder.h"
#include "sources/catalog.h"
#include "sources/source_registry.h"
#include "titles/designer/open_title_designer.h"
#include "titles/editor/open_title_editor.h"
#include "titles/gt_reads.h"
#include "titles/image_cache.h"
#include "titles/title_files.h"
#include "titles/title_functions.h"
#include "titles/title_kind.h"
#include "titles/title_services.h"
#include "titles/title_source.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace kvn {

KVN_MODULE(30, titles)

namespace titles {

std::vector<Catalog::TitleInfo> catalog()
{
    // The thumbnails are drawn beside the caller, so an entry's image is null until its drawing is
    // done, and a later call brings it.
    std::vector<Catalog::TitleInfo> out;
    for (TemplateThumb& t : templateThumbnails(320, 180, true))
        out.push_back({t.id, t.name, t.category, std::move(t.image)});
    return out;
}

namespace {

// The pictures the title inputs draw stay; the others go (RemoveInput,
// a field given another picture).
void keepTitlePictures(const Store& store)
{
    // A set, so a picture that several inputs name is kept once, and it goes only when no input
    // names it any longer.
    QSet<QString> named;
    for (const InputState& input : store.state.inputs)
        if (input.gt)
            for (const QString& path : titlePicturePaths(input))
                named.insert(path);
    keepPicturesNamed(named);
}

}  // namespace

}  // namespace titles

void kvn_module_init_titles(const ModuleContext& context)
{
    // Everything below works on the engine, so without one nothing is installed. Sources,
    // catalogue, engine hooks and functions may each be absent, and only their own part is then
    // left out.
    if (!context.engine)
        return;
    Engine& engine = *context.engine;
    // The environment is captured by value and copied into each source. Its functions still refer
    // to the one engine.
    if (context.sources)
        context.sources->add(std::string(kTitleType), [env = TitleSourceEnv::overEngine(engine)](
                                          const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<TitleSource>(input, env);
        });
    // Loaded before completeTitleInputs() runs at the end, which fills inputs from their
    // templates.
    titles::loadStoredTitles();
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { titles::stopThumbnailsBeside(); });
    if (context.catalog) {
        context.catalog->titlesHook = &titles::catalog;
        // Asks for the same 320 x 180 as the catalogue, and gives none while the drawing is under
        // way.
        context.catalog->titlePreviewHook = [](const std::string& id) {
            return titles::templateThumbnailBeside(id, 320, 180);
        };
    }
    if (context.engineHooks) {
        TitleHooks& hooks = context.engineHooks->titles;
        hooks.install(kTitleTemplateState, &titles::defaultTitleState);
        hooks.install(kTitleTemplateName, &titles::templateName);
        hooks.install(kTitleFileRead, [](const std::string& type, const std::string& path, std::function<void()> ready) {
            // Inputs of other types are turned down before their path is looked at.
            if (type != kTitleType)
                return false;
            const QString file = QString::fromStdString(path);
            // A GT file not read yet is read as the call that names it was
            // judged: held now, read through its descriptor.
            if (!titles::findTemplate(path, false) && titles::isGtFile(file))
                if (const auto held = HeldReadFile::hold(QFileInfo(file).absoluteFilePath()))
                    titles::readGtTitle(file, false, held);
            // Reached whether or not a read was begun above, also when the file could not be held.
            // The caller gets the answer given here, and `ready` is passed on.
            return titles::afterGtTitleRead(file, std::move(ready));
        });
        // The hooks are captured by reference, so a reload also sees those installed after this
        // line. They have to outlive the installed function.
        hooks.install(kTitleReload,
                      [&engine, &hooks](const std::string& key) { reloadTitleInput(engine.store(), key, hooks); });
    }
    titles::titleWindows().openDesigner = [&engine](const QString& file) -> std::function<QImage()> {
        // The QPointer turns null when the window is deleted, so a grabber kept longer than its
        // window returns a null image instead of reaching a dead widget.
        QPointer<QWidget> window = openTitleDesigner(engine, file);
        return [window] { return window ? window->grab().toImage() : QImage(); };
    };
    titles::titleWindows().openEditor = [&engine](const std::string& key) -> std::function<QImage()> {
        QPointer<QWidget> window = openTitleEditor(engine, key);
        // No window gives an empty function rather than a grabber of null images, so a caller has
        // to test it before calling.
        if (!window)
            return {};
        return [window] { return window ? window->grab().toImage() : QImage(); };
    };
    setTitleEditorOpener([&engine](const std::string& key) { openTitleEditor(engine, key); });
    context.dialogs.add({"titleDesigner", &titles::openDesignerDialog});
    context.dialogs.add({"titleEditor", [&engine] { titles::openEditorDialog(engine); }});
    if (context.functions)
        context.functions->add("Title", titles::hiddenFunctions());
    Store& store = engine.store();
    // Completing comes first, so that pictures named by fields just filled in are counted before
    // the unnamed ones are dropped. With the engine as context, the connection ends when either
    // the store or the engine goes.
    QObject::connect(&store, &Store::changed, &engine, [&store] {
        completeTitleInputs(store);
        titles::keepTitlePictures(store);
    });
    // A GT file read beside the GUI thread gives its inputs their fields.
    titles::setGtTitleArrival([&store] { completeTitleInputs(store); });
    // The inputs already in the show are completed before their sources are reloaded, so that each
    // source starts from a usable state.
    completeTitleInputs(store);
    for (const InputState& input : engine.store().state.inputs)
        if (input.type == kTitleType)
            engine.sources().reloadSource(input.key);
}

}  // namespace kvn
