// The dialog's entry points: Add Input (modal or shown), Change and the
// harness's picture.
#include "ui/inputselect/input_select.h"

#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include <map>

namespace kvn {

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 660;
constexpr int kTabFillMs = 2500;

// While the dialog is open the input stands as a placeholder.
void makePlaceholder(Engine& engine, const std::string& key)
{
    engine.patchInput(key, [](InputState& input) {
        input.type = "Blank";
        input.source = InputSource{};
    });
    engine.sources().reloadSource(key);
}

// Cancel puts back what the dialog took away; what else changed meanwhile
// (through the API, say) stays.
void restoreInput(Engine& engine, const InputState& before)
{
    if (!engine.store().inputByKey(before.key))
        return;
    engine.patchInput(before.key, [&before](InputState& input) {
        input.type = before.type;
        input.source = before.source;
        input.title = before.title;
    });
    engine.sources().reloadSource(before.key);
}

// The open Change dialog of each input: a second Change of the same input
// raises it, as the first one keeps the input's record to put back.
std::map<std::string, QPointer<InputSelect>>& changeDialogs()
{
    static std::map<std::string, QPointer<InputSelect>> open;
    return open;
}

}  // namespace

void openInputSelect(Engine& engine, const QString& kind)
{
    InputSelect dialog(engine, kind, std::string());
    dialog.exec();
}

void openInputSelectWindow(Engine& engine, const QString& kind)
{
    auto* dialog = new InputSelect(engine, kind, std::string());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(kWidth, kHeight);
    dialog->show();
}

std::function<void(const QString& kind)> inputSelectOpener(Engine& engine)
{
    return [&engine](const QString& kind) { openInputSelect(engine, kind); };
}

QString inputSelectKindOf(const std::string& type)
{
    const std::string_view kind = inputKind(type).selectKind;
    return QString::fromUtf8(kind.data(), qsizetype(kind.size()));
}

void changeInputOf(Engine& engine, Presets* presets, const std::string& key, bool confirm, bool modal)
{
    const InputState* input = engine.store().inputByKey(key);
    if (!input)
        return;
    if (const auto open = changeDialogs().find(key); open != changeDialogs().end() && open->second) {
        open->second->raise();
        open->second->activateWindow();
        return;
    }
    const QString kind = inputSelectKindOf(input->type);
    if (confirm && !confirmQuestion(QStringLiteral("This input will need to be stopped temporarily, do you wish to "
                                                   "continue?"),
                                    QStringLiteral("Change")))
        return;
    const InputState before = *input;
    if (presets)
        presets->holdSavedInput(before);
    makePlaceholder(engine, key);

    auto* dialog = new InputSelect(engine, kind.isEmpty() ? QStringLiteral("Video") : kind, key);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    changeDialogs()[key] = dialog;
    QPointer<Presets> held(presets);
    QObject::connect(dialog, &QDialog::finished, dialog, [&engine, dialog, before, held] {
        changeDialogs().erase(before.key);
        if (held)
            held->releaseSavedInput(before.key);
        if (!dialog->changed)
            restoreInput(engine, before);
    });
    if (modal) {
        dialog->exec();
        return;
    }
    dialog->resize(kWidth, kHeight);
    dialog->show();
}

bool testInputSelect(Engine& engine, const QString& kindAndTab, const QString& png)
{
    const qsizetype hash = kindAndTab.indexOf(u'#');
    const QString kind = hash < 0 ? kindAndTab : kindAndTab.left(hash);
    const QString tab = hash < 0 ? QString() : kindAndTab.mid(hash + 1);
    auto dialog = std::make_unique<InputSelect>(engine, kind, std::string());
    dialog->resize(kWidth, kHeight);
    dialog->show();
    QCoreApplication::processEvents();
    if (!tab.isEmpty()) {
        for (QTabBar* bar : dialog->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == tab)
                    bar->setCurrentIndex(i);
        QEventLoop loop;
        QTimer::singleShot(kTabFillMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const bool saved = dialog->grab().save(png);
    dialog->hide();
    return saved;
}

}  // namespace kvn
