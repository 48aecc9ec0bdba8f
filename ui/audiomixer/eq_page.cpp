/*
 * Wraps one editor in a page and ties it to a strip through two closures. They hold the store by
 * reference and the key by copy, so the store must outlive the page.
 */
#include "ui/audiomixer/eq_page.h"

#include "audio/strip_meters.h"
#include "model/store.h"
#include "ui/audiomixer/eq_editor.h"
#include "ui/audiomixer/page_layout.h"
#include "ui/audiomixer/strip_keys.h"

#include <QVBoxLayout>

namespace kvn {

QWidget* buildEqPage(Store& store, const std::string& stripKey, std::shared_ptr<StripMeters> meters)
{
    auto getter = [&store, stripKey] {
        EqSettings eq;
        // If no record is delivered to the callback, the editor gets default settings.
        readProcessing(store, stripKey, [&eq](const Processing& p) { eq = p.eq; });
        return eq;
    };
    auto setter = [&store, stripKey](const EqSettings& settings) {
        edit(store, stripKey, [&settings](Processing& p) { p.eq = settings; });
    };
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page);
    layout->addWidget(new EqEditor(std::move(getter), std::move(setter), std::move(meters), nullptr), 1);
    return page;
}

}  // namespace kvn
