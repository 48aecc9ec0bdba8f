#pragma once
// The look every window shares: the Fusion style with one application sheet
// written in the nine colours of the base palette ("Charcoal8"). Another
// palette recolours the application sheet and every widget's own sheet by
// replacing each base colour with the colour in the same slot, so sheets
// spell palette colours as "#" and six hexadecimal digits. The preview and
// output colours are free choices of the user for widgets that paint
// themselves. GUI thread only.
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class QWidget;

namespace kvn {

namespace theme {

// Nine "#RRGGBB" texts: window, panel, button, border, control, hover,
// pressed, centre border, text.
using Palette = QStringList;

extern const Palette basePalette;
// Every named palette; "Charcoal8" is the base palette itself.
extern const std::map<QString, Palette> palettes;
// The palette applied last; the base palette until a theme is applied.
extern Palette activePalette;

// The colours widgets that paint themselves use, set by applyTheme.
extern QColor windowColour;
extern QColor panelColour;
extern QColor buttonColour;
extern QColor borderColour;
extern QColor controlColour;
extern QColor textColour;
extern QColor previewColour;
extern QColor previewDarkColour;
extern QColor outputColour;
extern QColor outputDarkColour;

// Set the first time a palette other than the base one is applied; from
// then on every polished widget has its own sheet recoloured.
extern bool rethemeOn;

// Keeps tool tips in their light look and recolours widgets polished after
// a palette change. Never consumes an event.
class ThemeFilter : public QObject {
    Q_OBJECT
public:
    ThemeFilter();
    ~ThemeFilter() override;
    bool eventFilter(QObject* object, QEvent* event) override;

    bool busy = false;  // set while the theme itself sets a widget's sheet
};

// The filter installed by the first applyTheme; null before.
ThemeFilter* filter();

}  // namespace theme

// The font families of every sheet: "Segoe UI", Arial.
QString fontFamilies();
// The application sheet in base colours with the font filled in.
QString baseStyleSheet();
// The active palette is the base palette.
bool isBasePalette();
// `sheet` with every base colour replaced by the active one (any letter case).
QString themeSheet(const QString& sheet);
// Applies a palette by name (unknown: "Charcoal8") and the two free colours
// (invalid: the defaults "#FF8C00" and "#006400"); does nothing when the
// three equal what is applied.
void applyTheme(const QString& name, const QString& previewColour, const QString& outputColour);
// Recolours one widget's own sheet, remembering its author's sheet.
void rethemeWidget(theme::ThemeFilter* filter, QWidget* widget);

}  // namespace kvn
