// Painting one slide: the background, the master's and layout's own
// shapes, then the slide's shape tree with groups, alternate content,
// shapes, connectors, pictures and graphic frames.
#include "sources/presentation/pptx/geometry.h"
#include "sources/presentation/pptx/render_deck.h"
#include "sources/presentation/pptx/shape_helpers.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kvn::pptx {

namespace {

// Groups, alternate content and drawings nest at most this deep; deeper
// trees are not painted, so a crafted deck cannot exhaust the stack.
constexpr int kMaxTreeDepth = 64;

// Reads a length in EMU. A missing attribute counts as 0, and the value is held within plus or
// minus kMaxEmu, so one absurd number in a deck cannot push the rectangles and transforms built
// from it out of range.
double emu(const Node& n, const char* name) { return std::clamp(n.number(QLatin1String(name), 0), -kMaxEmu, kMaxEmu); }

bool isOn(const Node& n, const char* name)
{
    const QString v = n.attribute(QLatin1String(name));
    return v == QLatin1String("1") || v == QLatin1String("true");
}

// Angles are stored in 60000ths of a degree, so a rot of 5400000 gives 90. A null xfrm means no
// turn, which drawShape relies on for a shape that found no position.
double rotationOf(const Node* xfrm) { return xfrm ? xfrm->number("rot", 0) / 60000 : 0; }

const Node* spPrOf(const Node* shape) { return shape ? shape->child(QStringLiteral("spPr")) : nullptr; }

const Node* xfrmOf(const Node* shape)
{
    const Node* props = spPrOf(shape);
    return props ? props->child(QStringLiteral("xfrm")) : nullptr;
}

// The flag counts as set when the attribute is missing. renderSlide asks it of the slide and of
// the layout, with different effects.
bool showsMasterShapes(const Part& part) { return part.root.attribute(QStringLiteral("showMasterSp"), "1") != "0"; }

// Turns the painter about the rectangle's centre.
void rotateAbout(QPainter& painter, const QPointF& centre, double degrees)
{
    // For a point these calls take effect in reverse: the centre moves to the origin, the turn
    // happens there, and the centre moves back. Swapping the two translations would turn about
    // some other point.
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
}

// Mirrors left to right for h and top to bottom for v. As the axes run through the centre, a
// rectangle with that centre still covers the same area afterwards.
void flipAbout(QPainter& painter, const QPointF& centre, bool h, bool v)
{
    painter.translate(centre);
    painter.scale(h ? -1 : 1, v ? -1 : 1);
    painter.translate(-centre);
}

}  // namespace

// Gives the rectangle in pixels once the transform includes the slide scale. Without both off and
// ext the result is a null rectangle, and callers test for that instead of for a missing xfrm. The
// transforms passed in here only move and scale; turns go to the painter, so mapRect does not
// widen the box.
QRectF SlideContext::shapeRect(const Node* xfrm, const QTransform& transform) const
{
    const Node* off = xfrm ? xfrm->child(QStringLiteral("off")) : nullptr;
    const Node* ext = xfrm ? xfrm->child(QStringLiteral("ext")) : nullptr;
    if (!off || !ext)
        return {};
    return transform.mapRect(QRectF(emu(*off, "x"), emu(*off, "y"), emu(*ext, "cx"), emu(*ext, "cy")));
}

// Paints from back to front: background, master shapes, layout shapes, then the slide's own. Each
// tree is passed with the part it came from, so that its references are resolved against that part
// and not against the slide.
void SlideContext::renderSlide(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawBackground(painter, QRectF(0, 0, pictureSize.width(), pictureSize.height()));
    const QTransform transform = QTransform::fromScale(scale, scale);
    const QString tree = QStringLiteral("cSld/spTree");
    // The flag works at two levels: switched off on the slide it hides the shapes of both layout
    // and master, switched off on the layout it hides only the master's.
    if (showsMasterShapes(slide) && layout) {
        if (master && showsMasterShapes(*layout))
            if (const Node* t = master->root.path(tree))
                drawShapeTree(painter, *t, *master, transform, true);
        if (const Node* t = layout->root.path(tree))
            drawShapeTree(painter, *t, *layout, transform, true);
    }
    if (const Node* t = slide.root.path(tree))
        drawShapeTree(painter, *t, slide, transform, false);
}

// The nearest part with a bg element wins outright, in the order slide, layout, master; settings
// of two backgrounds are not merged. White goes down first, so the picture is opaque even when no
// background is found.
void SlideContext::drawBackground(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, Qt::white);
    const Node* bg = nullptr;
    const Part* holder = nullptr;
    for (const Part* part : {&slide, layout, master})
        if (part && (bg = part->root.path(QStringLiteral("cSld/bg")))) {
            // Remembers which part supplied the background, because its fill has to be resolved
            // against that part.
            holder = part;
            break;
        }
    if (!bg)
        return;
    Fill f;
    if (const Node* props = bg->child(QStringLiteral("bgPr"))) {
        f = fill(props, *holder, QColor());
    } else if (const Node* ref = bg->child(QStringLiteral("bgRef"))) {
        const int idx = int(ref->number("idx", 0));
        const QColor placeholder = firstColour(ref, QColor());
        // Theme references above 1000 count into the background fill list and the others into the
        // ordinary one: 1002 picks entry 2 of bgFillStyleLst, 2 picks entry 2 of fillStyleLst. An
        // idx of 0 picks neither and leaves the fill as it was created.
        if (idx > 1000)
            f = styleFill(QStringLiteral("bgFillStyleLst"), idx - 1000, placeholder, *holder);
        else if (idx >= 1)
            f = styleFill(QStringLiteral("fillStyleLst"), idx, placeholder, *holder);
    }
    QPainterPath path;
    path.addRect(rect);
    paintFill(painter, path, rect, f);
}

// Paints the children in document order, so later ones cover earlier ones. It also serves groups
// and alternate content branches, whose children have the same form; elements with other names,
// such as a group's own properties, are passed over. The transform maps the tree's units to
// pixels.
void SlideContext::drawShapeTree(QPainter& painter, const Node& tree, const Part& holder, const QTransform& transform,
                                 bool templateMode, int depth)
{
    if (depth > kMaxTreeDepth)
        return;
    for (const Node& c : tree.children) {
        // Asked before each child, so a long slide can stop between two shapes. What was painted
        // up to then stays.
        if (renderQuitting())
            return;
        if (c.name == QLatin1String("AlternateContent")) {
            // Just one branch is painted, otherwise the same object would appear twice. Fallback
            // is preferred, and the first Choice serves when there is none.
            const Node* branch = c.child(QStringLiteral("Fallback"));
            if (!branch)
                branch = c.child(QStringLiteral("Choice"));
            if (branch)
                drawShapeTree(painter, *branch, holder, transform, templateMode, depth + 1);
        } else if (c.name == QLatin1String("grpSp")) {
            drawGroup(painter, c, holder, transform, templateMode, depth + 1);
        } else if (c.name == QLatin1String("sp") || c.name == QLatin1String("cxnSp")) {
            // In a master or layout a placeholder only lends position and style to the slide's
            // shapes, so it is not painted itself. The flag is handed down into groups, so this
            // also holds for placeholders nested there.
            if (!(templateMode && placeholderOf(c)))
                drawShape(painter, c, holder, transform);
        } else if (c.name == QLatin1String("pic")) {
            if (!(templateMode && placeholderOf(c)))
                drawPicture(painter, c, holder, transform);
        } else if (c.name == QLatin1String("graphicFrame")) {
            drawGraphicFrame(painter, c, holder, transform, depth + 1);
        }
    }
}

void SlideContext::drawGroup(QPainter& painter, const Node& group, const Part& holder, const QTransform& transform,
                             bool templateMode, int depth)
{
    // The group's turn and flip go to the painter and stay in force for all its children; this
    // save and the restore at the end keep them from the group's siblings.
    painter.save();
    const Node* x = group.path(QStringLiteral("grpSpPr/xfrm"));
    QTransform children = transform;
    if (x) {
        const Node *off = x->child("off"), *ext = x->child("ext"), *chOff = x->child("chOff"), *chExt = x->child("chExt");
        if (off && ext && chOff && chExt) {
            // A child extent of zero or less gives the factor 1, which avoids dividing by zero.
            const double sx = emu(*chExt, "cx") > 0 ? emu(*ext, "cx") / emu(*chExt, "cx") : 1;
            const double sy = emu(*chExt, "cy") > 0 ? emu(*ext, "cy") / emu(*chExt, "cy") : 1;
            // Qt applies the leftmost factor first: remove the child origin, scale, add the
            // group's place, then apply the outer mapping. With chOff 100, chExt 100, ext 300 and
            // off 50, a child at 200 lands at (200 - 100) * 3 + 50 = 350 in the parent's units.
            children = QTransform::fromTranslate(-emu(*chOff, "x"), -emu(*chOff, "y")) * QTransform::fromScale(sx, sy) *
                       QTransform::fromTranslate(emu(*off, "x"), emu(*off, "y")) * transform;
        }
        const double rotation = rotationOf(x);
        const bool flipH = isOn(*x, "flipH"), flipV = isOn(*x, "flipV");
        if (rotation != 0 || flipH || flipV) {
            // The centre comes from the outer transform, since off and ext are given in the
            // parent's units and not in those of the children.
            const QPointF centre = shapeRect(x, transform).center();
            painter.translate(centre);
            painter.rotate(rotation);
            painter.scale(flipH ? -1 : 1, flipV ? -1 : 1);
            painter.translate(-centre);
        }
    }
    // The depth is passed on unchanged because drawShapeTree already added one for this group.
    drawShapeTree(painter, group, holder, children, templateMode, depth);
    painter.restore();
}

// Gathers what the shape leaves open from its layout and master placeholders, then paints fill,
// outline and text in that order. Connectors come through here too.
void SlideContext::drawShape(QPainter& painter, const Node& shape, const Part& holder, const QTransform& transform)
{
    const PlaceholderRef ref = resolvePlaceholder(placeholderOf(shape), holder);
    const Node* position = nullptr;
    // The first xfrm that has an off wins, the shape's own before the layout's. The master's is
    // the last resort and is taken without that test.
    for (const Node* candidate : {xfrmOf(&shape), xfrmOf(ref.layoutShape)})
        if (candidate && candidate->child(QStringLiteral("off"))) {
            position = candidate;
            break;
        }
    if (!position)
        position = xfrmOf(ref.masterShape);
    QRectF rect = shapeRect(position, transform);
    const Node* txBody = shape.child(QStringLiteral("txBody"));
    // A rectangle is null only when width and height are both zero, so a level connector with a
    // height of 0 is still painted. A shape with no place at all is dropped unless it has text,
    // which then gets the whole slide.
    if (rect.isNull()) {
        if (!txBody)
            return;
        rect = QRectF(0, 0, pictureSize.width(), pictureSize.height());
    }
    const Node* own = spPrOf(&shape);
    const bool ownGeometry = own && (own->child(QStringLiteral("prstGeom")) || own->child(QStringLiteral("custGeom")));
    const Node* geometry = ownGeometry ? own : spPrOf(ref.layoutShape);

    // Only an Unset fill passes the question on: from the shape to the layout's placeholder, to
    // the master's, and last to the theme fill named by the style. Each inherited fill is resolved
    // with the part it came from.
    Fill f = fill(own, holder, QColor());
    if (f.kind == FillKind::Unset && ref.layoutShape && layout)
        f = fill(spPrOf(ref.layoutShape), *layout, QColor());
    if (f.kind == FillKind::Unset && ref.masterShape && master)
        f = fill(spPrOf(ref.masterShape), *master, QColor());
    const Node* style = shape.child(QStringLiteral("style"));
    if (f.kind == FillKind::Unset)
        if (const Node* fillRef = style ? style->child(QStringLiteral("fillRef")) : nullptr;
            fillRef && int(fillRef->number("idx", 0)) > 0)
            f = styleFill(QStringLiteral("fillStyleLst"), int(fillRef->number("idx", 0)), firstColour(fillRef, QColor()),
                          holder);
    const LineStyle line = lineStyle(own, style, spPrOf(ref.layoutShape));

    painter.save();
    // The turn lies outside the inner save, so it applies to the outline and the text alike. The
    // flip lies inside it and is undone before the text is laid out, which would otherwise come
    // out mirrored.
    rotateAbout(painter, rect.center(), rotationOf(position));
    painter.save();
    if (position && (isOn(*position, "flipH") || isOn(*position, "flipV")))
        flipAbout(painter, rect.center(), isOn(*position, "flipH"), isOn(*position, "flipV"));
    const QPainterPath path = geometryPath(geometry, rect);
    paintFill(painter, path, rect, f);
    strokeOutline(painter, path, rect, line);
    painter.restore();
    if (txBody) {
        QRectF textRect = rect;
        if (const Node* preset = geometry ? geometry->child(QStringLiteral("prstGeom")) : nullptr)
            textRect = presetTextRect(*preset, rect);
        // A txXfrm gives the text a rectangle of its own and beats the one derived from the preset
        // shape. When it is missing, shapeRect returns a null rectangle and the size test keeps
        // the earlier choice.
        const QRectF given = shapeRect(shape.child(QStringLiteral("txXfrm")), transform);
        if (given.width() > 0 && given.height() > 0)
            textRect = given;
        layoutText(&painter, txBody, textRect, shapeTextStyle(shape, ref));
    }
    painter.restore();
}

void SlideContext::drawPicture(QPainter& painter, const Node& picture, const Part& holder, const QTransform& transform)
{
    const PlaceholderRef ref = resolvePlaceholder(placeholderOf(picture), holder);
    const Node* position = xfrmOf(&picture);
    if (!position || !position->child(QStringLiteral("off")))
        position = xfrmOf(ref.layoutShape);
    const QRectF rect = shapeRect(position, transform);
    // Unlike a connector, a picture needs both a width and a height. Passing this test also proves
    // that position is not null, which the flip below depends on.
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    const Node* blipFill = picture.child(QStringLiteral("blipFill"));
    const Node* blip = blipFill ? blipFill->child(QStringLiteral("blip")) : nullptr;
    const QImage image = package.picture(holder, blip ? blip->attribute(QStringLiteral("r:embed")) : QString());
    if (image.isNull())
        return;
    QRectF source = image.rect();
    // The crop is used only if something is left of the image; otherwise the whole image is drawn
    // into the rectangle.
    if (const Node* src = blipFill->child(QStringLiteral("srcRect")))
        if (const QRectF cropped = sourceRect(*src, image.size()); cropped.width() > 0 && cropped.height() > 0)
            source = cropped;
    painter.save();
    painter.translate(rect.center());
    painter.rotate(rotationOf(position));
    painter.scale(isOn(*position, "flipH") ? -1 : 1, isOn(*position, "flipV") ? -1 : 1);
    painter.translate(-rect.center());
    if (const Node* alpha = blip->child(QStringLiteral("alphaModFix")))
        painter.setOpacity(alpha->number("amt", 100000) / 100000);
    const QPainterPath path = geometryPath(spPrOf(&picture), rect);
    painter.save();
    // The clip trims the image to the shape's outline. It is dropped again before stroking,
    // because half of the line's width lies outside the path and would be cut off.
    painter.setClipPath(path, Qt::IntersectClip);
    painter.drawImage(rect, image, source);
    painter.restore();
    LineStyle line = lineStyle(spPrOf(&picture), picture.child(QStringLiteral("style")), nullptr);
    line.headArrow = line.tailArrow = false;
    strokeOutline(painter, path, rect, line);
    painter.restore();
}

// Handles two kinds of content, tables and diagrams, and paints nothing for others. For a table
// only the top left corner of the rectangle matters, as drawTable takes its sizes from the grid
// and the rows.
void SlideContext::drawGraphicFrame(QPainter& painter, const Node& frame, const Part& holder,
                                    const QTransform& transform, int depth)
{
    const Node* xfrm = frame.child(QStringLiteral("xfrm"));
    const QRectF rect = shapeRect(xfrm, transform);
    const Node* data = frame.path(QStringLiteral("graphic/graphicData"));
    if (!data)
        return;
    if (const Node* table = data->child(QStringLiteral("tbl"))) {
        drawTable(painter, *table, holder, rect);
        return;
    }
    if (!data->child(QStringLiteral("relIds")))
        return;
    // A diagram is painted from the drawing part related to the holder. That part becomes the
    // holder for its own shapes, so their pictures are looked up through it.
    const Part* drawing = package.relatedPart(holder, QStringLiteral("/diagramDrawing"));
    const Node* off = xfrm ? xfrm->child(QStringLiteral("off")) : nullptr;
    const Node* tree = drawing ? drawing->root.child(QStringLiteral("spTree")) : nullptr;
    // The drawing's coordinates start at the frame's corner, so they are shifted by off before the
    // outer mapping: a shape at 100000 in a frame at 914400 lands at 1014400 EMU.
    if (tree && off)
        drawShapeTree(painter, *tree, *drawing, QTransform::fromTranslate(emu(*off, "x"), emu(*off, "y")) * transform,
                      false, depth);
}

}  // namespace kvn::pptx
