/*
 * Builds each page by wrapping an editor in a plain widget with margins and giving it two lambdas
 * over the store. Both lambdas hold the Store by reference and the strip key by copy, so the Store
 * has to outlive the page while the caller's key string need not. The page is returned without a
 * parent, so the caller has to place it in a window or delete it.
 */
#include "ui/audiomixer/dynamics_pages.h"

#include "audio/strip_meters.h"
#include "model/store.h"
#include "ui/audiomixer/compressor_editor.h"
#include "ui/audiomixer/gate_editor.h"
#include "ui/audiomixer/strip_keys.h"

#include <QVBoxLayout>

namespace kvn {

namespace {

QWidget* editorPage(QWidget* editor)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(editor, 1);
    return page;
}

}  // namespace

QWidget* buildCompressorPage(Store& store, const std::string& stripKey, std::shared_ptr<StripMeters> meters)
{
    return editorPage(new CompressorEditor([&store, stripKey] { return stripCompressor(store, stripKey); },
                                           [&store, stripKey](const CompressorSettings& settings) {
                                               // The inner lambda refers to settings, which is
                                               // valid only until this setter returns.
                                               edit(store, stripKey, [&](Processing& p) { p.compressor = settings; });
                                           },
                                           std::move(meters), nullptr));
}

QWidget* buildGatePage(Store& store, const std::string& stripKey, std::shared_ptr<StripMeters> meters)
{
    return editorPage(new GateEditor([&store, stripKey] { return stripGate(store, stripKey); },
                                     [&store, stripKey](const GateSettings& settings) {
                                         edit(store, stripKey, [&](Processing& p) { p.gate = settings; });
                                     },
                                     std::move(meters), nullptr));
}

}  // namespace kvn
