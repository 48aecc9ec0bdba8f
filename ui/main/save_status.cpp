// The failed saves' tile, which the main window's module adds to the status line.
#include "ui/main/save_status.h"

#include "app/module_context.h"
#include "app/status_widgets.h"
#include "engine/engine.h"
#include "model/save_reports.h"
#include "model/store.h"

#include <QStringList>

namespace kvn {

SaveStatus::SaveStatus(const SaveReports& reports, QWidget* parent)
    : ElidedLabel(parent, Qt::ElideMiddle), reports_(reports)
{
    setObjectName(QStringLiteral("statusSaves"));
    setStyleSheet(QStringLiteral("color:#FFC000;font-weight:700;background:transparent;"));
    // The tile keeps only a reference, so the reports must outlive it. The direct refresh that
    // follows picks up failures reported before the tile existed.
    connect(&reports, &SaveReports::changed, this, &SaveStatus::refresh);
    refresh();
}

void SaveStatus::refresh()
{
    // The newest failure is at the back of the list, hence the reverse walk.
    const std::vector<SaveFailure>& failures = reports_.failures();
    if (failures.empty()) {
        setVisible(false);
        setText({});
        setToolTip({});
        return;
    }
    QStringList all;
    for (auto it = failures.rbegin(); it != failures.rend(); ++it)
        all.append(QString::fromStdString(it->text));
    // front() needs at least one entry, which the early return above ensures.
    setText(QStringLiteral("Not saved: ") + all.front());
    setToolTip(all.join(QLatin1Char('\n')));
    setVisible(true);
}

void kvn_module_init_savestatus(const ModuleContext& context)
{
    if (!context.statusWidgets || !context.engine)
        return;
    // The lambda runs later, when the status line is built, and captures the store's own reports
    // by reference; the parent passed to the tile then owns it.
    const SaveReports& reports = context.engine->store().saveReports;
    context.statusWidgets->add(
        {"saves", [&reports](QWidget* statusLine) -> QWidget* { return new SaveStatus(reports, statusLine); }});
}

}  // namespace kvn
