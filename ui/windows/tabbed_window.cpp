/*
 * Builds a window with a column of tab buttons beside a stack of pages, where a tab's index ties
 * together its button, its page in the stack and any pending builder in lazyPages. addPage() and
 * addLazyPage() wrap content in a scroll area and go through addTab(), which registers the tab and
 * shows it if it is the first. Clicks lead to showTab(), which builds a pending page, styles it
 * through stylePage() and then switches the stack. The free helpers make labels, scroll areas and
 * section headings for page content.
 */
#include "ui/kit/icons.h"
#include "ui/windows/window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kvn {

namespace {

const char* const kTabSheet =
    "QPushButton{background:transparent;border:none;color:#D8DADD;text-align:left;padding:6px 12px;font-size:12px;} "
    "QPushButton:checked{background:#006400;color:#fff;} QPushButton:hover:!checked{background:#1E2328;}";

// The first rule matches by object name, so it takes effect once stylePage() names the page
// "darkPage" and does not spread to the page's children.
const char* const kDarkPageSheet =
    "#darkPage{background:#1E2328;} QComboBox{color:#000;background:#FFFFFF;} QComboBox "
    "QAbstractItemView{background:#FFFFFF;color:#000;selection-background-color:#0078D7;selection-color:#fff;}";

}  // namespace

// The base constructor has already made body, so the column and the stack can be its children in
// the initialiser list.
TabbedWindow::TabbedWindow(const QString& title, int width, int height, QWidget* parent, bool modeless,
                           bool whiteBackground)
    : Window(title, width, height, parent, modeless),
      tabLayout(nullptr),
      tabColumn(new QWidget(body)),
      pages(new QStackedWidget(body)),
      whiteBackground(whiteBackground)
{
    // Takes back the margins and spacing Window gives its body, so column and pages reach the
    // edges.
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    tabColumn->setObjectName(QStringLiteral("tabColumn"));
    tabColumn->setStyleSheet(QStringLiteral("#tabColumn{background:#0A0F14;}"));
    tabColumn->setFixedWidth(170);
    tabLayout = new QVBoxLayout(tabColumn);
    tabLayout->setContentsMargins(0, 6, 0, 6);
    tabLayout->setSpacing(1);
    // Stays last in the column: addTab() inserts in front of it, which packs the buttons at the
    // top.
    tabLayout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(tabColumn, 0);
    row->addWidget(pages, 1);
    bodyLayout->addLayout(row, 1);
    if (whiteBackground)
        pages->setStyleSheet(QStringLiteral("QStackedWidget > QWidget { background:#FFFFFF; }"));
}

TabbedWindow::~TabbedWindow() = default;

// Page, button and entry must all land at the same index. A page put into the stack by another way
// would shift every later tab.
QPushButton* TabbedWindow::addTab(const QString& title, QWidget* page, const QString& iconName)
{
    pages->addWidget(page);
    auto* button = new QPushButton(title, tabColumn);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (!iconName.isEmpty())
        button->setIcon(makeIcon(iconName, Qt::white, 14));
    button->setStyleSheet(QString::fromLatin1(kTabSheet));
    const int index = int(tabs.size());
    tabLayout->insertWidget(index, button);
    tabs.push_back({title, button});
    // A click toggles a checkable button, so clicking the current tab would uncheck it; showTab()
    // checks it again. The title is the key: if two tabs share one, both get checked and the later
    // page is shown.
    connect(button, &QPushButton::clicked, this, [this, index] { showTab(tabs[std::size_t(index)].title); });
    // Must follow the push_back, since showTab() searches tabs. An onTabChanged set after the
    // first tab was added does not hear of this call.
    if (index == 0)
        showTab(title);
    return button;
}

QWidget* TabbedWindow::addPage(const QString& title, QWidget* page, const QString& iconName)
{
    // The caller gets the inner page back, not the scroll area, so with a null argument it still
    // receives a widget to fill.
    if (!page)
        page = new QWidget;
    QScrollArea* area = newScrollArea();
    stylePage(*this, area, page);
    addTab(title, area, iconName);
    return page;
}

void TabbedWindow::addLazyPage(const QString& title, std::function<QWidget*()> build, const QString& iconName,
                               std::function<void()> onBuilt)
{
    QScrollArea* area = newScrollArea();
    if (whiteBackground)
        area->setStyleSheet(QStringLiteral("QScrollArea{background:#FFFFFF;}"));
    // Stored under the index addTab() is about to give out: with two tabs present the key is 2. It
    // has to come first, because for the very first tab addTab() calls showTab(), which builds the
    // page at once.
    lazyPages[int(tabs.size())] = LazyPage{std::move(build), std::move(onBuilt)};
    addTab(title, area, iconName);
}

void TabbedWindow::showTab(const QString& title)
{
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].title != title) {
            tabs[i].button->setChecked(false);
            continue;
        }
        tabs[i].button->setChecked(true);
        const auto lazy = lazyPages.find(int(i));
        if (lazy != lazyPages.end()) {
            // Copied because the erase destroys the stored functions before they are called.
            const LazyPage entry = lazy->second;
            lazyPages.erase(lazy);  // built once, even when the builder shows a tab itself
            QWidget* page = entry.build ? entry.build() : nullptr;
            if (!page)
                page = new QWidget;
            // The cast holds because a key in lazyPages comes from addLazyPage(), which puts a
            // QScrollArea at that index.
            stylePage(*this, static_cast<QScrollArea*>(pages->widget(int(i))), page);
            // Runs with the page styled and in its scroll area, but before this call switches the
            // stack to it.
            if (entry.onBuilt)
                entry.onBuilt();
        }
        pages->setCurrentIndex(int(i));
    }
    if (onTabChanged)
        onTabChanged(title);
}

void TabbedWindow::setTabColumnWidth(int width)
{
    tabColumn->setFixedWidth(width);
}

void stylePage(TabbedWindow& window, QScrollArea* area, QWidget* page)
{
    // The "dark" property is read here and not watched, so it must be set before the page is
    // handed over. It wins over a white window; in a window that is not white, a page without it
    // keeps its own look.
    const bool dark = page->property("dark").toBool();
    if (!window.whiteBackground || dark) {
        if (dark) {
            page->setObjectName(QStringLiteral("darkPage"));
            page->setStyleSheet(QString::fromLatin1(kDarkPageSheet));
        }
    } else {
        page->setProperty("light", true);
        page->setAutoFillBackground(true);
    }
    area->setWidget(page);
    if (dark) {
        area->setStyleSheet(QStringLiteral("QScrollArea{background:#1E2328;}"));
        // The viewport is a widget of its own and shows wherever the page does not cover it, so it
        // gets the colour as well.
        area->viewport()->setStyleSheet(QStringLiteral("background:#1E2328;"));
    } else if (window.whiteBackground) {
        area->setStyleSheet(QStringLiteral("QScrollArea{background:#FFFFFF;}"));
        area->viewport()->setStyleSheet(QStringLiteral("background:#FFFFFF;"));
    }
}

// A width of 0 leaves the label at its natural size.
QLabel* fixedLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    if (width != 0)
        label->setFixedWidth(width);
    return label;
}

QScrollArea* newScrollArea()
{
    auto* area = new QScrollArea;
    // Lets the page follow the area's size instead of staying at its own size hint.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

QFrame* sectionHeader(const QString& title)
{
    auto* frame = new QFrame;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 8, 0, 2);
    auto* label = new QLabel(title);
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#C8C8C8;"));
    // The title keeps its natural width and the line takes the rest of the row.
    row->addWidget(label, 0);
    row->addWidget(rule, 1);
    return frame;
}

}  // namespace kvn
