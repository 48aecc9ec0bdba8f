// The Title Designer's properties panel: the selected layer's rows, chosen
// by layer type from one table, each control writing one key through
// setLayerProps; syncGeometry refreshes the rows a drag or nudge changes.
#include "titles/designer/design_canvas.h"
#include "titles/designer/title_designer.h"
#include "titles/designer/title_document.h"
#include "titles/text_style.h"
#include "titles/tool_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

using titles::boolOr;
using titles::numberOr;
using titles::stringOr;

// Suggestions for the font box only: it is editable, and fontRows adds a layer's own font when it
// is missing here. The list is built on the first call and kept, so the returned reference stays
// valid.
const QStringList& titleFontFamilies()
{
    static const QStringList families{"Segoe UI", "Arial",        "Arial Black", "Helvetica Neue",  "Verdana",
                                      "Tahoma",   "Trebuchet MS", "Georgia",     "Times New Roman", "Courier New",
                                      "Impact",   "Roboto",       "Open Sans",   "Montserrat"};
    return families;
}
// Kept as text because that is how the weight is written to the layer and looked up again in the
// box.
const char* const kFontWeights[] = {"100", "200", "300", "400", "500", "600", "700", "800", "900"};
const char* const kAnimations[] = {"None", "Fade", "Fly", "Zoom", "Wipe"};
// Each pair is the label shown and the value stored in the layer. Changing the second one would
// make existing titles fall back to the first item.
const std::pair<const char*, const char*> kAligns[] = {{"Left", "left"}, {"Centre", "center"}, {"Right", "right"}};
const std::pair<const char*, const char*> kValigns[] = {{"Top", "top"}, {"Middle", "middle"}, {"Bottom", "bottom"}};

// Which layer types show a row.
enum class Shown { All, Text, Ticker, TextOrTicker, Shape, Rect, Image };

// A type that matches none of these names still gets the rows marked All: name, geometry and
// animation.
bool shownFor(Shown shown, const std::string& type)
{
    switch (shown) {
        case Shown::All:
            return true;
        case Shown::Text:
            return type == "text";
        case Shown::Ticker:
            return type == "ticker";
        case Shown::TextOrTicker:
            return type == "text" || type == "ticker";
        case Shown::Shape:
            return type == "rect" || type == "ellipse";
        case Shown::Rect:
            return type == "rect";
        case Shown::Image:
            return type == "image";
    }
    return false;
}

// The ending of the field name shown in the Type row: a text layer called "Score" reads
// "Score.Text". Types other than text, ticker and image, so rect and ellipse, take the fill
// colour.
QString fieldSuffix(const std::string& type)
{
    if (type == "text" || type == "ticker")
        return QStringLiteral(".Text");
    if (type == "image")
        return QStringLiteral(".Source");
    return QStringLiteral(".Fill.Color");
}

QLabel* propsGreyLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#8A939C;"));
    return label;
}

// Puts controls side by side in one grid cell. The layout is set on the row before they are added,
// so each control becomes the row's child and is deleted with it. The stretch takes up the spare
// width and keeps them at the left.
QWidget* controlRow(std::initializer_list<QWidget*> controls, bool stretch)
{
    auto* row = new QWidget;
    QHBoxLayout* layout = hbox();
    row->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls)
        layout->addWidget(control);
    if (stretch)
        layout->addStretch(1);
    return row;
}

// Drops the fraction toward zero: 12.7 gives 12 and -12.7 gives -12. Used for rotation, size,
// speed, stroke width and radius.
int cutOf(double v)
{
    return int(std::trunc(v));
}
// Rounds to the nearest whole number, halves away from zero: 12.5 gives 13 and -12.5 gives -13.
// Used for position, size of the box and opacity in hundredths.
int wholeOf(double v)
{
    return int(std::lround(v));
}

// Builds the rows of one panel, bound to one layer index.
class PanelBuilder {
public:
    // The index must be valid, which buildProps makes sure of through hasSelection. It stays fixed
    // for the panel's life, so commands that shift layers or the selection, such as deleteLayer
    // and moveLayer, call buildProps afterwards; otherwise the controls would write to the wrong
    // layer.
    PanelBuilder(TitleDesigner& d, int index, QGridLayout* grid)
        : d_(d), index_(index), layer_(d.layers()[index]), grid_(grid)
    {
    }

    // Caption in column 0, control in column 1. The grid takes over both widgets.
    void row(const QString& caption, QWidget* control)
    {
        grid_->addWidget(new QLabel(caption), rows_, 0);
        grid_->addWidget(control, rows_, 1);
        ++rows_;
    }
    // Also the index of the first free row, which buildProps stretches.
    int rows() const { return rows_; }

    void write(const char* key, Json value) { d_.setLayerProps(index_, Json{{key, std::move(value)}}); }
    // Handlers a syncGeometry fill could trigger check `updating`.
    void writeUnlessUpdating(const char* key, Json value)
    {
        if (!d_.updating)
            write(key, std::move(value));
    }

    // The range and value are set before the connection, so building the panel writes nothing. A
    // stored value out of range is only shown clamped: a width of 0 appears as 1, and the layer
    // keeps 0 until the user changes it. The handler keeps the key pointer, so pass a string
    // literal.
    QSpinBox* propSpin(int min, int max, int value, const char* key, int width)
    {
        auto* spin = new QSpinBox;
        spin->setRange(min, max);
        spin->setValue(value);
        spin->setFixedWidth(width);
        QObject::connect(spin, &QSpinBox::valueChanged, &d_, [this, key](int v) { writeUnlessUpdating(key, v); });
        return spin;
    }

    // The two out parameters fill members of the designer, through which syncColourRow later
    // refreshes the row. The caption and the key are what tell one colour row from another.
    void colourRow(const QString& caption, const char* key, titles::Swatch** swatchOut, QLineEdit** editOut)
    {
        const std::string value = stringOr(layer_, key, "#FFFFFF");
        auto* swatch = new titles::Swatch(nullptr, 26, 20);
        swatch->setColor(titles::parseColour(value, Qt::white));
        auto* edit = new QLineEdit(QString::fromStdString(value));
        edit->setFixedWidth(84);
        swatch->onChange = [this, key](const QColor& c) { write(key, colourText(c).toStdString()); };
        // Written when the user presses Enter or leaves the field, not on each character, so
        // half-typed colours do not reach the layer. The text is brought to one form first: "
        // ff8800" becomes "#FF8800".
        QObject::connect(edit, &QLineEdit::editingFinished, &d_, [this, key, edit] {
            QString text = edit->text().trimmed();
            if (!text.startsWith(QLatin1Char('#')))
                text.prepend(QLatin1Char('#'));
            write(key, text.toUpper().toStdString());
        });
        *swatchOut = swatch;
        *editOut = edit;
        row(caption, controlRow({swatch, edit}, true));
    }

    // The count must match the array, which arrives as a bare pointer.
    QComboBox* valueBox(const std::pair<const char*, const char*>* items, int count, const char* key,
                        const char* fallback)
    {
        auto* box = new QComboBox;
        box->setFixedWidth(80);
        for (int i = 0; i < count; ++i)
            box->addItem(items[i].first, items[i].second);
        // findData gives -1 for a value not in the list, and max turns that into the first item.
        // This changes what is shown, not the layer.
        box->setCurrentIndex(std::max(0, box->findData(QString::fromStdString(stringOr(layer_, key, fallback)))));
        // activated comes from the user's choice and not from setCurrentIndex, so this handler
        // needs no check of `updating`. The other boxes built on it work the same way.
        QObject::connect(box, &QComboBox::activated, &d_,
                         [this, key, box](int i) { write(key, box->itemData(i).toString().toStdString()); });
        return box;
    }

    TitleDesigner& d_;
    const int index_;
    // Read for the controls' starting values only. Later edits go to the document and do not show
    // up here, so handlers must not take current values from it.
    const Json layer_;  // as it was when the panel was built
    QGridLayout* grid_;
    int rows_ = 0;
};

void nameRows(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    const std::string type = stringOr(b.layer_, "type", "text");
    const std::string name = stringOr(b.layer_, "name", "");
    d.layerNameEdit = new QLineEdit(QString::fromStdString(name));
    // The handler captures the field itself, because resetPanelMembers clears the member while the
    // old field may still exist.
    QObject::connect(d.layerNameEdit, &QLineEdit::editingFinished, &d, [&d, index = b.index_, edit = d.layerNameEdit] {
        // Losing the focus also ends editing, and that can happen while the panel is being hidden
        // or replaced. Without this test a field on its way out could rename whatever layer now
        // has its index.
        if (edit->isVisible())
            d.renameLayer(index, edit->text().trimmed());
    });
    b.row(QStringLiteral("Name"), d.layerNameEdit);
    b.row(QStringLiteral("Type"),
          propsGreyLabel(titles::layerTypeLabel(type) + QStringLiteral(" \u00B7 field \u201C") +
                    QString::fromStdString(name) + fieldSuffix(type) + QStringLiteral("\u201D")));
}

void geometryRows(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    const Json& l = b.layer_;
    // The spin boxes show whole pixels while the document may hold fractions, for example after a
    // drag at a scale other than 1. The fraction stays in the layer until the user changes the
    // number here.
    d.xSpin = b.propSpin(-20000, 20000, wholeOf(numberOr(l, "x", 0)), "x", 70);
    b.row(QStringLiteral("X"), controlRow({d.xSpin}, true));
    d.ySpin = b.propSpin(-20000, 20000, wholeOf(numberOr(l, "y", 0)), "y", 70);
    b.row(QStringLiteral("Y"), controlRow({d.ySpin}, true));
    d.wSpin = b.propSpin(1, 20000, wholeOf(numberOr(l, "w", 1)), "w", 70);
    b.row(QStringLiteral("Width"), controlRow({d.wSpin}, true));
    d.hSpin = b.propSpin(1, 20000, wholeOf(numberOr(l, "h", 1)), "h", 70);
    b.row(QStringLiteral("Height"), controlRow({d.hSpin}, true));

    d.rotationSlider = new QSlider(Qt::Horizontal);
    // The slider covers half the spin box's range. Typing 270 writes 270; syncGeometry then moves
    // the slider to its end at 180, and `updating` keeps the slider's handler from writing that
    // 180 back over it.
    d.rotationSlider->setRange(-180, 180);
    d.rotationSlider->setFixedWidth(110);
    d.rotationSlider->setValue(cutOf(numberOr(l, "rotation", 0)));
    d.rotationSpin = new QSpinBox;
    d.rotationSpin->setRange(-360, 360);
    d.rotationSpin->setMinimumWidth(56);  // and as wide as "-360" with its arrows
    d.rotationSpin->setValue(cutOf(numberOr(l, "rotation", 0)));
    // Inside this handler and the three like it `b` is the designer, not the builder: the capture
    // reuses the name.
    QObject::connect(d.rotationSlider, &QSlider::valueChanged, &d, [&b = b.d_, index = b.index_](int v) {
        if (!b.updating)
            b.setLayerProps(index, Json{{"rotation", v}});
    });
    QObject::connect(d.rotationSpin, &QSpinBox::valueChanged, &d, [&b = b.d_, index = b.index_](int v) {
        if (!b.updating)
            b.setLayerProps(index, Json{{"rotation", v}});
    });
    b.row(QStringLiteral("Rotation"), controlRow({d.rotationSlider, d.rotationSpin}, true));

    const double opacity = numberOr(l, "opacity", 1);
    d.opacitySlider = new QSlider(Qt::Horizontal);
    d.opacitySlider->setRange(0, 100);
    d.opacitySlider->setFixedWidth(110);
    // Opacity is stored from 0 to 1 and the slider counts hundredths. Rounding matters: 0.29 * 100
    // comes out slightly below 29 in floating point, and cutting it would show 28.
    d.opacitySlider->setValue(wholeOf(opacity * 100));
    d.opacitySpin = new QDoubleSpinBox;
    d.opacitySpin->setObjectName(QStringLiteral("tdOpacity"));
    d.opacitySpin->setRange(0, 1);
    d.opacitySpin->setSingleStep(0.05);
    d.opacitySpin->setDecimals(2);
    d.opacitySpin->setMinimumWidth(56);  // and as wide as "1.00" with its arrows
    d.opacitySpin->setValue(opacity);
    QObject::connect(d.opacitySlider, &QSlider::valueChanged, &d, [&b = b.d_, index = b.index_](int v) {
        // Dividing by 100.0 and not 100 keeps the fraction: 35 is written as 0.35, where an
        // integer division would give 0.
        if (!b.updating)
            b.setLayerProps(index, Json{{"opacity", v / 100.0}});
    });
    QObject::connect(d.opacitySpin, &QDoubleSpinBox::valueChanged, &d, [&b = b.d_, index = b.index_](double v) {
        if (!b.updating)
            b.setLayerProps(index, Json{{"opacity", v}});
    });
    b.row(QStringLiteral("Opacity"), controlRow({d.opacitySlider, d.opacitySpin}, true));
}

void textRow(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.textEdit = new QPlainTextEdit(QString::fromStdString(stringOr(b.layer_, "text", "")));
    d.textEdit->setFixedHeight(64);
    // textChanged fires for changes made by code too, hence the check. The captured reference is
    // to the builder that buildProps allocates, so it outlives this function. Each change goes
    // straight to the layer, so the canvas can follow the typing.
    QObject::connect(d.textEdit, &QPlainTextEdit::textChanged, &d,
                     [&b, edit = d.textEdit] { b.writeUnlessUpdating("text", edit->toPlainText().toStdString()); });
    b.row(QStringLiteral("Text"), d.textEdit);
}

void tickerRow(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.tickerEdit = new QLineEdit(QString::fromStdString(stringOr(b.layer_, "text", "")));
    // textEdited fires for the user's typing only, so unlike the text box above it can write
    // without checking `updating`.
    QObject::connect(d.tickerEdit, &QLineEdit::textEdited, &d,
                     [&b](const QString& text) { b.write("text", text.toStdString()); });
    b.row(QStringLiteral("Text"), d.tickerEdit);
}

void fontRows(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    const Json& l = b.layer_;
    const QString font = QString::fromStdString(stringOr(l, "font", "Segoe UI"));
    d.fontBox = new QComboBox;
    d.fontBox->setEditable(true);
    QStringList families = titleFontFamilies();
    // A font outside the list goes to the top, so a title made with another family shows its real
    // font and the user can return to it after trying others.
    if (!families.contains(font, Qt::CaseSensitive))
        families.prepend(font);
    d.fontBox->addItems(families);
    d.fontBox->setCurrentText(font);
    // Fires for each character typed as well as for a pick from the list. Blank text is skipped,
    // so clearing the field to type a new name keeps the last font in the layer meanwhile.
    QObject::connect(d.fontBox, &QComboBox::currentTextChanged, &d, [&b](const QString& text) {
        if (!text.trimmed().isEmpty())
            b.writeUnlessUpdating("font", text.trimmed().toStdString());
    });
    b.row(QStringLiteral("Font"), d.fontBox);

    d.sizeSpin = b.propSpin(4, 1000, cutOf(numberOr(l, "size", 48)), "size", 60);
    d.weightBox = new QComboBox;
    d.weightBox->setFixedWidth(92);
    for (const char* w : kFontWeights) {
        const QString text = QString::fromLatin1(w);
        // The label may carry a word, but the item's data is the bare number: "700 Bold" is shown
        // and "700" is stored.
        d.weightBox->addItem(text == "400" ? "400 Normal" : text == "700" ? "700 Bold" : text, text);
    }
    // A layer without a weight shows 600. A weight that is not in the list shows the first entry,
    // 100, until the user picks one.
    d.weightBox->setCurrentIndex(
        std::max(0, d.weightBox->findData(QString::fromStdString(stringOr(l, "weight", "600")))));
    QObject::connect(d.weightBox, &QComboBox::activated, &d,
                     [&b, box = d.weightBox](int i) { b.write("weight", box->itemData(i).toString().toStdString()); });
    d.italicCheck = new QCheckBox(QStringLiteral("Italic"));
    d.italicCheck->setChecked(boolOr(l, "italic", false));
    QObject::connect(d.italicCheck, &QCheckBox::toggled, &d, [&b](bool on) { b.writeUnlessUpdating("italic", on); });
    b.row(QStringLiteral("Size"), controlRow({d.sizeSpin, d.weightBox, d.italicCheck}, true));
    b.colourRow(QStringLiteral("Colour"), "colour", &d.colourSwatch, &d.colourEdit);
}

// Only text layers get these rows; a ticker shares the font rows but has no alignment, wrap or
// shrink here. The count of 3 is the length of both tables.
void layoutRows(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.alignBox = b.valueBox(kAligns, 3, "align", "left");
    d.valignBox = b.valueBox(kValigns, 3, "valign", "middle");
    b.row(QStringLiteral("Align"), controlRow({d.alignBox, d.valignBox}, true));
    d.wrapCheck = new QCheckBox(QStringLiteral("Word wrap"));
    d.wrapCheck->setToolTip(
        QStringLiteral("Long text breaks into lines at the layer's width (the box's height holds the lines)"));
    d.wrapCheck->setChecked(boolOr(b.layer_, "wrap", false));
    QObject::connect(d.wrapCheck, &QCheckBox::toggled, &d, [&b](bool on) { b.writeUnlessUpdating("wrap", on); });
    d.shrinkCheck = new QCheckBox(QStringLiteral("Shrink to fit"));
    d.shrinkCheck->setToolTip(QStringLiteral("Text that does not fit the layer's box is drawn smaller until it does"));
    d.shrinkCheck->setChecked(boolOr(b.layer_, "shrink", false));
    QObject::connect(d.shrinkCheck, &QCheckBox::toggled, &d, [&b](bool on) { b.writeUnlessUpdating("shrink", on); });
    b.row(QStringLiteral("Fit"), controlRow({d.wrapCheck, d.shrinkCheck}, true));
}

void speedRow(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.speedSpin = b.propSpin(0, 2000, cutOf(numberOr(b.layer_, "speed", 150)), "speed", 60);
    b.row(QStringLiteral("Speed"), controlRow({d.speedSpin, propsGreyLabel(QStringLiteral("px / second"))}, true));
}

// Shared by rect and ellipse; the corner radius has its own row since only a rect shows it.
void shapeRows(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    b.colourRow(QStringLiteral("Fill"), "fill", &d.fillSwatch, &d.fillEdit);
    b.colourRow(QStringLiteral("Stroke"), "stroke", &d.strokeSwatch, &d.strokeEdit);
    d.strokeWidthSpin = b.propSpin(0, 200, cutOf(numberOr(b.layer_, "strokeWidth", 0)), "strokeWidth", 60);
    b.row(QStringLiteral("Stroke Width"), controlRow({d.strokeWidthSpin}, true));
}

void radiusRow(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.radiusSpin = b.propSpin(0, 2000, cutOf(numberOr(b.layer_, "radius", 0)), "radius", 60);
    b.row(QStringLiteral("Radius"), controlRow({d.radiusSpin}, true));
}

void imageRow(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.srcEdit = new QLineEdit(QString::fromStdString(stringOr(b.layer_, "src", "")));
    // The path is written when editing ends, so a half-typed file name is not set as the layer's
    // image.
    QObject::connect(d.srcEdit, &QLineEdit::editingFinished, &d,
                     [&b, edit = d.srcEdit] { b.write("src", edit->text().trimmed().toStdString()); });
    auto* browse = new Btn(QStringLiteral("Browse"), QString());
    // setText does not count as finished editing, so the chosen path has to be written here as
    // well. Cancelling the dialog returns an empty name and leaves the layer as it was.
    QObject::connect(browse, &QPushButton::clicked, &d, [&b, &d, edit = d.srcEdit] {
        const QString file = QFileDialog::getOpenFileName(
            &d, QStringLiteral("Browse"), QString(),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff *.tga *.svg);;All files (*)"));
        if (file.isEmpty())
            return;
        edit->setText(file);
        b.write("src", file.toStdString());
    });
    // Laid out by hand and not with controlRow, because the path field has to take all the spare
    // width beside the button.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(d.srcEdit, 1);
    layout->addWidget(browse);
    b.row(QStringLiteral("Image"), row);
}

void introRows(PanelBuilder& b)
{
    TitleDesigner& d = b.d_;
    d.animationBox = new QComboBox;
    d.animationBox->setFixedWidth(100);
    for (const char* a : kAnimations)
        d.animationBox->addItem(a);
    // The match is exact, case included: a stored "fade" is not found and the box shows None,
    // while the layer keeps its value until the user picks another.
    d.animationBox->setCurrentIndex(
        std::max(0, d.animationBox->findText(QString::fromStdString(stringOr(b.layer_, "animation", "Fade")),
                                             Qt::MatchExactly | Qt::MatchCaseSensitive)));
    QObject::connect(d.animationBox, &QComboBox::activated, &d,
                     [&b, box = d.animationBox](int i) { b.write("animation", box->itemText(i).toStdString()); });
    b.row(QStringLiteral("Animation"), d.animationBox);
    d.delaySpin = new QDoubleSpinBox;
    // Stops short of 1 so that some of the intro remains after the wait: by the label's 600 ms,
    // 0.95 starts the layer at 570 ms and leaves 30 ms.
    d.delaySpin->setRange(0, 0.95);
    d.delaySpin->setSingleStep(0.05);
    d.delaySpin->setDecimals(2);
    d.delaySpin->setFixedWidth(60);
    d.delaySpin->setValue(numberOr(b.layer_, "delay", 0));
    QObject::connect(d.delaySpin, &QDoubleSpinBox::valueChanged, &d,
                     [&b](double v) { b.writeUnlessUpdating("delay", v); });
    b.row(QStringLiteral("Delay"),
          controlRow({d.delaySpin, propsGreyLabel(QStringLiteral("fraction of the %1 ms intro").arg(600))}, true));
}

// A group of rows and the types it is for. To add a property, write a build function and give it a
// place in the table; if it stores a control in a designer member, clear that member in
// resetPanelMembers.
struct RowGroup {
    Shown shown;
    void (*build)(PanelBuilder&);
};
// The panel's rows, top to bottom, with the layer types that show them.
constexpr RowGroup kRows[] = {
    {Shown::All, nameRows},          {Shown::All, geometryRows}, {Shown::Text, textRow},    {Shown::Ticker, tickerRow},
    {Shown::TextOrTicker, fontRows}, {Shown::Text, layoutRows},  {Shown::Ticker, speedRow}, {Shown::Shape, shapeRows},
    {Shown::Rect, radiusRow},        {Shown::Image, imageRow},   {Shown::All, introRows},
};

}  // namespace

// The members point into the panel that is about to be replaced. A build sets only those for its
// layer type, so without this a text layer following a rect would leave fillSwatch pointing at a
// deleted widget. Null is what tells syncColourRow and syncGeometry that a row is not there.
void TitleDesigner::resetPanelMembers()
{
    layerNameEdit = nullptr;
    xSpin = ySpin = wSpin = hSpin = nullptr;
    rotationSlider = opacitySlider = nullptr;
    rotationSpin = nullptr;
    opacitySpin = nullptr;
    textEdit = nullptr;
    tickerEdit = nullptr;
    fontBox = weightBox = alignBox = valignBox = animationBox = nullptr;
    sizeSpin = speedSpin = strokeWidthSpin = radiusSpin = nullptr;
    italicCheck = wrapCheck = shrinkCheck = nullptr;
    colourSwatch = fillSwatch = strokeSwatch = nullptr;
    colourEdit = fillEdit = strokeEdit = srcEdit = nullptr;
    delaySpin = nullptr;
}

// Builds a new panel from scratch for the current selection and hands it to setPropertiesWidget.
// Needed when the selection, the layer order or the layer's type may differ; for changed values
// syncGeometry is enough and leaves the focus where it is.
void TitleDesigner::buildProps()
{
    resetPanelMembers();
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, 74);
    // Without a selection no builder is made and the members stay null, so syncGeometry returns at
    // once. The hint spans both columns.
    if (!hasSelection()) {
        grid->addWidget(propsGreyLabel(QStringLiteral("Select a layer to edit its properties.")), 0, 0, 1, 2);
        grid->setRowStretch(1, 1);
        setPropertiesWidget(panel);
        syncWindow();
        return;
    }
    // The builder lives as long as the panel: the controls' handlers use it.
    auto* builder = new PanelBuilder(*this, selected, grid);
    connect(panel, &QObject::destroyed, [builder] { delete builder; });
    // The fallback is the same as in nameRows, so a layer without a type gets the text rows and
    // the matching type label.
    const std::string type = titles::stringOr(builder->layer_, "type", "text");
    for (const RowGroup& group : kRows)
        if (shownFor(group.shown, type))
            group.build(*builder);
    // The empty row below the last one takes the spare height and holds the rows together at the
    // top.
    grid->setRowStretch(builder->rows(), 1);
    setPropertiesWidget(panel);
    syncWindow();
}

// The path by which the panel's controls and nudge change a layer. It merges the patch into the
// layer: keys that are not in the patch keep their values, and new keys are added. An index out of
// range is ignored, which also covers a handler whose layer is gone.
void TitleDesigner::setLayerProps(int index, const Json& patch)
{
    if (index < 0 || index >= int(layers().size()))
        return;
    // Decided by which keys are present, not by whether their values differ. Only these edits
    // settle before and after; a run of spin box or slider changes does not.
    const bool structural = patch.contains("visible") || patch.contains("name");
    if (structural)
        settle();
    Json& layer = layers()[index];
    for (const auto& [key, value] : patch.items())
        layer[key] = value;
    afterEdit(structural);
    // The panel shows the selected layer, so a change to another one has nothing to refresh there.
    if (index == selected)
        syncGeometry();
    if (structural)
        settle();
}

void TitleDesigner::syncColourRow(titles::Swatch* swatch, QLineEdit* hex, const char* key)
{
    // The swatch is null when the layer type has no such row, so the caller can ask for all three
    // colours whatever the type.
    if (!swatch || !hasSelection())
        return;
    const std::string value = titles::stringOr(layers()[selected], key, "#FFFFFF");
    swatch->setColor(titles::parseColour(value, Qt::white));
    // While the user is typing a colour the field is left alone, or the text would be replaced
    // under the cursor. The swatch is updated even then.
    if (hex && !hex->hasFocus())
        hex->setText(QString::fromStdString(value));
}

// Carries the layer's values into the existing controls without rebuilding them. Testing xSpin is
// enough for the geometry, rotation and opacity controls, as geometryRows creates them together
// and resetPanelMembers clears them together.
void TitleDesigner::syncGeometry()
{
    if (!hasSelection() || !xSpin)
        return;
    const Json& layer = layers()[selected];
    // Setting a value fires the controls' handlers, which check this flag and write nothing.
    // Without it a layer dragged to x 10.4 would put 10 in the box, and the box would write 10
    // back and lose the fraction.
    updating = true;
    xSpin->setValue(wholeOf(titles::numberOr(layer, "x", 0)));
    ySpin->setValue(wholeOf(titles::numberOr(layer, "y", 0)));
    wSpin->setValue(wholeOf(titles::numberOr(layer, "w", 1)));
    hSpin->setValue(wholeOf(titles::numberOr(layer, "h", 1)));
    const int rotation = cutOf(titles::numberOr(layer, "rotation", 0));
    rotationSpin->setValue(rotation);
    // A slider held by the mouse is not moved, so it does not jump under the pointer while its own
    // change comes back through here.
    if (!rotationSlider->isSliderDown())
        rotationSlider->setValue(rotation);
    const double opacity = titles::numberOr(layer, "opacity", 1);
    if (!opacitySlider->isSliderDown())
        opacitySlider->setValue(wholeOf(opacity * 100));
    // Left alone while focused, so a number being typed is not reformatted to two decimals halfway
    // through.
    if (!opacitySpin->hasFocus())
        opacitySpin->setValue(opacity);
    syncColourRow(colourSwatch, colourEdit, "colour");
    syncColourRow(fillSwatch, fillEdit, "fill");
    syncColourRow(strokeSwatch, strokeEdit, "stroke");
    // Must be cleared again before the function ends, or the checked handlers would go on ignoring
    // the user's edits. Keep early returns above the line that sets it.
    updating = false;
    updateStatus();
}

}  // namespace kvn
