// Applying a theme: the application sheet and every widget's own sheet
// recoloured by text replacement, the theme colours set, and the filter that
// keeps later widgets and tool tips in step.
#include "ui/kit/theme.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace kvn {

namespace theme {

namespace {

ThemeFilter* installedFilter = nullptr;

struct ThemeKey {
    QString name = QStringLiteral("Charcoal8");
    QString preview = QStringLiteral("#FF8C00");
    QString output = QStringLiteral("#006400");
    bool operator==(const ThemeKey&) const = default;
};
// Starts out equal to the defaults, so applyTheme also tests installedFilter before it returns
// early; otherwise a first call with the defaults would set no sheet at all.
ThemeKey current;

const char* const kOrigSheet = "kvnOrigSheet";
const char* const kThemed = "kvnThemed";

QString toolTipSheet()
{
    static const QString sheet =
        QStringLiteral("QToolTip{background:#FFFFE1;color:#000;border:1px solid #767676;padding:2px;font-family:%1;"
                       "font-size:11px;}")
            .arg(fontFamilies());
    return sheet;
}

}  // namespace

ThemeFilter::ThemeFilter() = default;
ThemeFilter::~ThemeFilter() = default;

// Setting a sheet raises StyleChange, which comes back here: the comparison of sheets ends that
// loop for tool tips, and busy ends it for other widgets.
bool ThemeFilter::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::Polish && event->type() != QEvent::StyleChange)
        return false;
    if (!object->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(object);
    if (qobject_cast<QLabel*>(widget) && widget->inherits("QTipLabel")) {
        if (widget->styleSheet() != toolTipSheet())
            widget->setStyleSheet(toolTipSheet());
        return false;
    }
    if (!busy && rethemeOn)
        rethemeWidget(this, widget);
    return false;
}

ThemeFilter* filter()
{
    return installedFilter;
}

}  // namespace theme

bool isBasePalette()
{
    return theme::activePalette == theme::basePalette;
}

QString themeSheet(const QString& sheet)
{
    if (sheet.isEmpty() || isBasePalette())
        return sheet;
    QString out = sheet;
    const qsizetype slots = std::min(theme::basePalette.size(), theme::activePalette.size());
    // Slots are replaced one after another in the same text, so a palette must not use in one slot
    // the base colour of a later slot; that colour would be replaced twice.
    for (qsizetype i = 0; i < slots; ++i)
        out.replace(theme::basePalette[i], theme::activePalette[i], Qt::CaseInsensitive);
    return out;
}

void rethemeWidget(theme::ThemeFilter* filter, QWidget* widget)
{
    const QString cur = widget->styleSheet();
    const QVariant themed = widget->property(theme::kThemed);
    const bool wasThemed = themed.isValid();
    // If the widget still has the sheet set here last, start from the remembered one; any other
    // text is a new author's sheet. Once Blue has turned #D8DADD into #E3EAF4, a change to
    // Charcoal7 must start from #D8DADD, since the themed text no longer holds the base colour to
    // look for.
    const QString author = wasThemed && cur == themed.toString() ? widget->property(theme::kOrigSheet).toString() : cur;
    // A sheet cleared after theming goes on, so that the remembered texts are cleared too.
    if (author.isEmpty() && !wasThemed)
        return;
    const QString t = themeSheet(author);
    widget->setProperty(theme::kOrigSheet, author);
    widget->setProperty(theme::kThemed, t);
    if (t == cur)
        return;
    // Restored rather than cleared, so a call made while busy is already set leaves it set.
    const bool wasBusy = filter && filter->busy;
    if (filter)
        filter->busy = true;
    widget->setStyleSheet(t);
    if (filter)
        filter->busy = wasBusy;
}

void applyTheme(const QString& name, const QString& previewColour, const QString& outputColour)
{
    using namespace theme;
    ThemeKey key;
    if (palettes.count(name))
        key.name = name;
    if (QColor::isValidColorName(previewColour))
        key.preview = previewColour;
    if (QColor::isValidColorName(outputColour))
        key.output = outputColour;
    if (installedFilter && key == current)
        return;
    current = key;

    activePalette = palettes.at(key.name);
    windowColour = QColor(activePalette[0]);
    panelColour = QColor(activePalette[1]);
    buttonColour = QColor(activePalette[2]);
    borderColour = QColor(activePalette[3]);
    controlColour = QColor(activePalette[4]);
    textColour = QColor(activePalette[8]);
    // Qualified because the parameters of the same names hide the theme's variables.
    theme::previewColour = QColor(key.preview);
    theme::outputColour = QColor(key.output);
    // darker(125) divides the brightness by 1.25: 255 becomes 204.
    previewDarkColour = theme::previewColour.darker(125);
    outputDarkColour = theme::outputColour.darker(125);

    if (!installedFilter) {
        installedFilter = new ThemeFilter;
        if (qApp)
            qApp->installEventFilter(installedFilter);
    }
    // Stays on after a return to the base palette, since widgets then need their author's sheets
    // back.
    if (!isBasePalette())
        rethemeOn = true;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Widgets first, so the application sheet's repolish meets their final sheets once.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (rethemeOn)
            rethemeWidget(installedFilter, widget);
    }
    // Keeps the filter from recolouring widgets again while the new application sheet restyles
    // them.
    installedFilter->busy = true;
    app->setStyleSheet(themeSheet(baseStyleSheet()));
    installedFilter->busy = false;
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

}  // namespace kvn
