/*
 * Draws a labelled slate and offers it as an input kind, from the Add Input page to the running
 * source. The page's maker and addPlaceholder both store a role and a colour in the input's
 * params. slateText reads them back, falling back on the title and a default colour, and
 * PlaceholderSource delivers a new picture when that pair changes. The preview uses the same
 * drawSlate at a fifth of the source's size. Palette positions tie page and slate together: the
 * combo box lists slatePalette in order, and slateColour turns an index back into a colour.
 */
#include "ui/workspace/placeholder_input.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_kinds.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "sources/source.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace kvn {

const std::array<const char*, 8> slatePalette = {"#1F4E79", "#7A2E2E", "#2E6B3F", "#5B3A7A",
                                                 "#7A5A1F", "#1F6B6B", "#6B1F4E", "#3F4A55"};

namespace {

const QString kDefaultColour = QStringLiteral("#1F4E79");
// "Helvetica Neue" is not on these machines: the slate is drawn in Liberation Sans.
const QString kSlateFont = QStringLiteral("Liberation Sans");

// Registers the kind during static initialisation, so no set-up call is needed; the bool exists to
// give the lambda an initialiser to run in.
const bool kindAdded = [] {
    addInputKind({.name = kPlaceholderType, .title = {.otherwise = "Placeholder"}, .selectKind = "Placeholder"});
    return true;
}();

// Keeps the pair the slate is drawn from, so that a change of the input that leaves role and
// colour alone costs one comparison and no drawing.
class PlaceholderSource : public Source {
public:
    explicit PlaceholderSource(const InputState& input) : Source(input), text_(slateText(input)) {}
    ~PlaceholderSource() override = default;

    void start() override { redraw(); }
    void apply(const InputState& input) override
    {
        // With a "role" in the params, a new title leaves the pair equal and the picture stands;
        // without one the title is the role, and the slate is redrawn.
        SlateText now = slateText(input);
        if (now == text_)
            return;
        text_ = std::move(now);
        redraw();
    }

private:
    void redraw()
    {
        deliverImage(drawSlate(text_.role, text_.colour, 1920, 1080));
        // onInfo may be unset. The size it reports has to match the one drawn above.
        if (onInfo) {
            SourceInfo info;
            info.width = 1920;
            info.height = 1080;
            onInfo(info);
        }
    }

    SlateText text_;
};

// The diagonal stripes, lines from (x, H) to (x + H, 0) every W / 24
// pixels, repeat every W / 24 pixels across and down: drawn once into a
// tile and laid as a brush, some twenty times faster than stroking the
// lines over the whole picture, which would hold the GUI thread (and the
// frame clock) for tens of milliseconds per slate.
QImage stripeTile(int width)
{
    // At least 1, since a tile of size 0 would be a null image. A width of 1920 gives an 80 pixel
    // tile and a 12 pixel pen, the 384 wide preview 16 and 2.4.
    const int step = std::max(width / 24, 1);
    QImage tile(step, step, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 255, 255, 18), width / 160.0, Qt::SolidLine));
    QPainterPath lines;  // one path, so that the copies meeting at the tile's corners blend once
    // Each line is x + y = c and runs a step beyond the tile, which keeps its caps out of sight.
    // For step 80, c = 80 is the tile's diagonal, while 0 and 160 touch two opposite corners and
    // supply the parts of the stroke that continue in the neighbouring tiles.
    for (int c = -step; c <= 3 * step; c += step) {
        lines.moveTo(c + step, -step);
        lines.lineTo(-step, c + step);
    }
    painter.drawPath(lines);
    return tile;
}

void textBand(QPainter& painter, double y, double height, int width, const QString& text)
{
    painter.drawText(QRectF(0, y, width, height), Qt::AlignCenter, text);
}

}  // namespace

// % keeps the sign of a negative index, hence the + 8: -1, a combo box without a selection, gives
// 7, and 9 gives 1.
const char* slateColour(int index) { return slatePalette[std::size_t(((index % 8) + 8) % 8)]; }

SlateText slateText(const InputState& input)
{
    SlateText text{QString::fromStdString(input.title), kDefaultColour};
    if (!input.source.params || !input.source.params->isObject())
        return text;
    const Json& params = input.source.params->get();
    // The type is checked first because get<std::string>() throws on other types. Role and colour
    // fall back independently; whether the text names a colour is left to drawSlate.
    if (const auto role = params.find("role"); role != params.end() && role->is_string())
        text.role = QString::fromStdString(role->get<std::string>());
    if (const auto colour = params.find("colour"); colour != params.end() && colour->is_string())
        text.colour = QString::fromStdString(colour->get<std::string>());
    return text;
}

QImage drawSlate(const QString& role, const QString& colour, int width, int height)
{
    const double W = width, H = height;
    // At least 1 x 1, as a QPainter cannot paint on a null image. The pixels start undefined, so
    // the gradient has to cover the whole rect before the translucent layers go on.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor base(colour);
    if (!base.isValid())
        base = QColor(kDefaultColour);

    QLinearGradient gradient(0, 0, W, H);
    gradient.setColorAt(0, base.lighter(125));
    gradient.setColorAt(1, base.darker(220));
    painter.fillRect(image.rect(), gradient);

    painter.fillRect(image.rect(), QBrush(stripeTile(width)));

    painter.setPen(QPen(QColor(255, 255, 255, 70), W / 640, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.1 * W, 0.1 * H, 0.8 * W, 0.8 * H));

    painter.setPen(QPen(QColor(255, 255, 255, 90), W / 480, Qt::SolidLine));
    // Both arms of the centre cross take their length from the width, which keeps them equal: 38.4
    // pixels each way at 1920.
    const double m = 0.02 * W;
    painter.drawLine(QPointF(0.5 * W - m, 0.5 * H), QPointF(0.5 * W + m, 0.5 * H));
    painter.drawLine(QPointF(0.5 * W, 0.5 * H - m), QPointF(0.5 * W, 0.5 * H + m));

    QFont font(kSlateFont);
    font.setWeight(QFont::Bold);
    // Sizes follow the height, so the preview keeps the proportions: 1080 gives 154, 38 and 27
    // pixels for the three texts, 216 gives 30, 7 and 5. setPixelSize does not accept 0, hence the
    // floor of 1.
    font.setPixelSize(std::max(height / 7, 1));
    painter.setFont(font);
    painter.setPen(Qt::white);
    textBand(painter, 0.22 * H, 0.3 * H, width, role.toUpper());

    font.setWeight(QFont::Normal);
    font.setPixelSize(std::max(height / 28, 1));
    font.setLetterSpacing(QFont::AbsoluteSpacing, H / 220);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 190));
    textBand(painter, 0.62 * H, 0.08 * H, width, QStringLiteral("PLACEHOLDER"));

    // The one QFont serves all three texts, so the spacing is taken off again; the painter holds
    // its own copy and needs setFont after each change.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setPixelSize(std::max(height / 40, 1));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 140));
    textBand(painter, 0.7 * H, 0.06 * H, width, QStringLiteral("Right-click the input \u25B8 Replace Source\u2026"));
    return image;
}

std::unique_ptr<Source> makePlaceholderSource(const InputState& input)
{
    return std::make_unique<PlaceholderSource>(input);
}

std::string addPlaceholder(Engine& engine, const std::string& role, int index)
{
    InputSource source;
    // The role is stored as a param and also passed as the title: after a later rename the slate
    // goes on showing the param.
    source.params = JsonValue(Json{{"role", role}, {"colour", slateColour(index)}});
    return engine.inputList().addInput(kPlaceholderType, source, role).key;
}

std::vector<NewInput> collectPlaceholder(const QString& name, int colourIndex, QString& error)
{
    // The preview draws the text as typed, but the stored role is trimmed, so a name made of
    // spaces counts as empty. error is written on refusal and left alone otherwise.
    const QString role = name.trimmed();
    if (role.isEmpty()) {
        error = QStringLiteral("Please enter a name.");
        return {};
    }
    InputSource source;
    source.params = JsonValue(Json{{"role", role.toStdString()}, {"colour", slateColour(colourIndex)}});
    return {NewInput{kPlaceholderType, source, role.toStdString()}};
}

// The page is made without a parent, so the caller has to take it over. maker holds plain pointers
// to its fields and must not be called once the page is gone.
QWidget* placeholderPage(InputPageMaker& maker)
{
    auto* page = new QWidget;
    page->setProperty("light", true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    auto* note = new QLabel(QStringLiteral("A labelled slate that stands in for a source you don't have yet (a guest, "
                                           "a camera arriving later). Build layouts and shortcuts with it now, then "
                                           "right-click the input \u25B8 Replace Source\u2026."),
                            page);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("background:#000;color:#fff;padding:7px 12px;"));
    layout->addWidget(note);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* name = new QLineEdit(QStringLiteral("Camera 1"), page);
    name->setObjectName(QStringLiteral("placeholderName"));
    auto* colour = new QComboBox(page);
    colour->setObjectName(QStringLiteral("placeholderColour"));
    for (std::size_t i = 0; i < slatePalette.size(); ++i) {
        QPixmap swatch(14, 14);
        swatch.fill(QColor(QString::fromLatin1(slatePalette[i])));
        colour->addItem(QIcon(swatch), QStringLiteral("Colour %1").arg(i + 1));
    }
    row->addWidget(new QLabel(QStringLiteral("Name"), page));
    row->addWidget(name, 1);
    row->addWidget(new QLabel(QStringLiteral("Colour"), page));
    row->addWidget(colour);
    layout->addLayout(row);

    auto* preview = new QLabel(page);
    preview->setObjectName(QStringLiteral("placeholderPreview"));
    preview->setFixedSize(384, 216);
    layout->addWidget(preview);
    layout->addStretch(1);
    const auto update = [name, colour, preview] {
        preview->setPixmap(QPixmap::fromImage(
            drawSlate(name->text(), QString::fromLatin1(slateColour(colour->currentIndex())), 384, 216)));
    };
    update();
    // With preview as the context object, the connections end with it. The signals report changes
    // alone, so the first picture comes from the direct update() call.
    QObject::connect(name, &QLineEdit::textChanged, preview, update);
    QObject::connect(colour, &QComboBox::currentIndexChanged, preview, update);
    maker = [name, colour](QString& error) { return collectPlaceholder(name->text(), colour->currentIndex(), error); };
    return page;
}

}  // namespace kvn
