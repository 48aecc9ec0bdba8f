/*
 * Shows the SDI output settings section in a scrollable window, creating it on the first call and
 * raising it while it is visible. The section itself comes from makeSettingsSection, so this code
 * only frames it.
 */
#include "devices/sdi/ui/data_out_window.h"
#include "devices/sdi/ui/settings_section.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kvn::sdiui {

void openDataOutWindow()
{
    static QPointer<Window> open;
    // A closed window lives on until its deferred delete, which a nested
    // event loop does not run: it counts as gone.
    if (open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("SDI Data Out"), 760, 900, MainWindow::instance(), true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The QPointer goes null when the window is deleted, so the next call never follows a stale
    // pointer.
    open = window;
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:#FFFFFF;}"));
    area->viewport()->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    auto* content = new QWidget;
    content->setProperty("light", true);
    content->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(makeSettingsSection());
    layout->addStretch();
    // The scroll area takes ownership of content. The layout has to be in place before this call
    // for the content to show properly.
    area->setWidget(content);
    window->bodyLayout->addWidget(area, 1);
    window->hideFooter();
    window->show();
}

}  // namespace kvn::sdiui
