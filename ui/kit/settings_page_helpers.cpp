// The Settings window's page helpers of ui/kit/settings_widgets.h (its
// "Settings window pages" block).
#include "ui/kit/settings_widgets.h"

#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kvn {

PageFrame pageFrame()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    return {page, layout};
}

// An empty title still adds the 8 px, so it serves as a plain gap between groups of rows.
void addSection(QVBoxLayout* page, const QString& title)
{
    page->addSpacing(8);
    if (title.isEmpty())
        return;
    auto* caption = new QLabel(title);
    caption->setStyleSheet(QStringLiteral("font-weight:600;font-size:12px;"));
    page->addWidget(caption);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E2E2E2;"));
    page->addWidget(line);
}

// Rows given the same `labelWidth` start their controls at the same x.
QHBoxLayout* settingsRow(QVBoxLayout* page, const QString& label, int labelWidth)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 1, 0, 1);
    auto* caption = new QLabel(label);
    caption->setFixedWidth(labelWidth);
    row->addWidget(caption);
    page->addLayout(row);
    return row;
}

QLabel* greyNote(const QString& text)
{
    auto* note = new QLabel(text);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#6B6B6B;"));
    return note;
}

// The connection shares ownership of `index`, which must not be null. The bar opens on its first
// tab whatever `*index` holds, so a caller that restores a tab sets it on the returned bar.
QTabBar* tabSelector(const QStringList& titles, std::shared_ptr<int> index, std::function<void()> refresh)
{
    auto* bar = new QTabBar;
    bar->setExpanding(false);
    bar->setDrawBase(false);
    for (const QString& title : titles)
        bar->addTab(title);
    // Connected after the tabs are in: adding the first one makes it current and emits
    // currentChanged, which would overwrite `*index` with 0 and run `refresh` while the page is
    // still being built.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [index, refresh](int current) {
        *index = current;
        // Runs after the store, so that it reads the new tab.
        if (refresh)
            refresh();
    });
    return bar;
}

QLabel* numberBadge(int number)
{
    auto* badge = new QLabel(QString::number(number));
    badge->setFixedSize(18, 18);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background:#000;color:#fff;font-weight:700;"));
    return badge;
}

QLabel* bannerHeading(const QString& text)
{
    auto* banner = new QLabel(text);
    banner->setStyleSheet(QStringLiteral("background:#1A3C75;color:#fff;font-weight:600;padding:4px 8px;"));
    return banner;
}

QPushButton* toggleButton(const QString& fixedLabel, int width)
{
    auto* button = new QPushButton;
    button->setFixedSize(width, 18);
    // Must precede setToggleLook, which reads the caption from this property.
    button->setProperty("fixedLabel", fixedLabel);
    setToggleLook(button, false);
    return button;
}

// Changes the look only and stores no on/off state, so the caller passes the state again whenever
// it changes. A button whose property is missing or empty reads "On" or "Off"; with a fixed label
// only the colours tell the two apart.
void setToggleLook(QPushButton* button, bool on)
{
    const QString fixed = button->property("fixedLabel").toString();
    const QString caption = !fixed.isEmpty() ? fixed : on ? QStringLiteral("On") : QStringLiteral("Off");
    if (button->text() != caption)
        button->setText(caption);
    const QString sheet =
        on ? QStringLiteral("QPushButton{background:#0B7A0B;border:1px solid #1D9A1D;color:#fff;font-size:10px;}")
           : QStringLiteral("QPushButton{background:#4A5059;border:1px solid #3A4048;color:#E0E0E0;font-size:10px;} "
                            "QPushButton:hover{background:#59606A;}");
    if (button->styleSheet() != sheet)  // a new sheet polishes the button again
        button->setStyleSheet(sheet);
}

QPushButton* gearButton(const QString& toolTip)
{
    auto* button = new QPushButton;
    button->setFixedSize(22, 18);
    button->setIcon(makeIcon(QStringLiteral("gear"), Qt::white, 12));
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral("background:#2A3038;border:1px solid #3E4854;"));
    return button;
}

// Overwrites both pointers. The buttons get a parent once the returned column is set on a widget;
// connecting their clicks is left to the caller.
QVBoxLayout* moveButtons(QPushButton*& up, QPushButton*& down)
{
    auto* column = new QVBoxLayout;
    up = new Btn(QString(), QStringLiteral("Move Up"));
    up->setIcon(makeIcon(QStringLiteral("up"), Qt::black, 16));
    down = new Btn(QString(), QStringLiteral("Move Down"));
    down->setIcon(makeIcon(QStringLiteral("down"), Qt::black, 16));
    column->addWidget(up);
    column->addWidget(down);
    column->addStretch(1);
    return column;
}

QString layoutButtonStyle(bool selected, int height)
{
    // `height` counts the frame: for 40 the content is held at 36 and the 2 px borders above and
    // below make up the rest. The unselected frame is transparent rather than absent, so selecting
    // a button does not change its size; a selected one gets no hover rule, which would turn its
    // green frame blue.
    return QStringLiteral("QPushButton{border:2px solid %1;background:transparent;padding:0px;min-height:%2px;"
                          "max-height:%2px;}%3")
        .arg(selected ? QStringLiteral("#0B9A0B") : QStringLiteral("transparent"))
        .arg(height - 4)
        .arg(selected ? QString() : QStringLiteral(" QPushButton:hover{border-color:#9CC9F5;}"));
}

}  // namespace kvn
