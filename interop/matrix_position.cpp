/*
 * Translates between a MatrixPosition element and a Position with its optional border and hidden
 * flag, and builds default elements for documents that have none. readPosition folds equal axis
 * zooms into one common zoom, and putPosition multiplies them out again. Writing goes through
 * setters that act on a changed value, so number texts that already match keep their spelling.
 * Children with no counterpart in the show are left alone.
 */
#include "interop/matrix_position.h"

#include "interop/compound_settings.h"
#include "interop/conversions.h"
#include "interop/element_setters.h"
#include "model/layer_settings.h"

namespace kvn::vmixio {

namespace {

double numberAt(const XNode& e, const char* name, double fallback) {
    return parseNumber(e.childText(QString::fromLatin1(name)), fallback);
}

void setTruth(XNode& e, const char* name, bool value) {
    setChildTextIfChanged(e, QString::fromLatin1(name), lowerBoolText(value));
}

void setNumber(XNode& e, const char* name, double value) { setChildNumberIfChanged(e, QString::fromLatin1(name), value); }

XNode renamed(XNode e, const QString& name) {
    e.name = name;
    return e;
}

// The children of a MatrixPosition without its MultiplyPosition.
std::vector<XNode> positionChildren() {
    // Used for the entry itself and again inside its MultiplyPosition, so both start from the same
    // neutral values: visible, zoom 1, no pan, no border.
    XNode border = textElement(QStringLiteral("Border"), {});
    border.children = {textElement(QStringLiteral("Enabled"), QStringLiteral("false")), textElement(QStringLiteral("Thickness"), QStringLiteral("0")),
                       textElement(QStringLiteral("Radius"), QStringLiteral("0")), textElement(QStringLiteral("ColourHTML"), QStringLiteral("White"))};
    return {textElement(QStringLiteral("Hidden"), QStringLiteral("false")),
            border,
            textElement(QStringLiteral("Mirror"), QStringLiteral("false")),
            textElement(QStringLiteral("ZoomX"), QStringLiteral("1")),
            textElement(QStringLiteral("DesignerLocked"), QStringLiteral("false")),
            textElement(QStringLiteral("ZoomY"), QStringLiteral("1")),
            textElement(QStringLiteral("PostZoomX"), QStringLiteral("1")),
            textElement(QStringLiteral("PostZoomY"), QStringLiteral("1")),
            renamed(vectorElement(), QStringLiteral("RotateOrigin")),
            renamed(vectorElement(), QStringLiteral("Rotate")),
            textElement(QStringLiteral("PanX"), QStringLiteral("0")),
            textElement(QStringLiteral("PanY"), QStringLiteral("0")),
            textElement(QStringLiteral("SourceRotation"), QStringLiteral("R0"))};
}

}  // namespace

// An empty text still gives an opening and a closing tag, because selfClosing is off.
XNode textElement(const QString& name, const QString& text) {
    XNode e;
    e.name = name;
    e.text = text;
    e.selfClosing = false;
    return e;
}

// Left unnamed; the caller names it, as renamed does for Rotate and RotateOrigin.
XNode vectorElement() {
    XNode e = textElement({}, {});
    e.children = {textElement(QStringLiteral("X"), QStringLiteral("0")), textElement(QStringLiteral("Y"), QStringLiteral("0")),
                  textElement(QStringLiteral("Z"), QStringLiteral("0"))};
    return e;
}

XNode matrixPosition(bool withMultiply) {
    XNode e = textElement(QStringLiteral("MatrixPosition"), {});
    e.children = positionChildren();
    if (withMultiply) {
        XNode multiply = textElement(QStringLiteral("MultiplyPosition"), {});
        multiply.children = positionChildren();
        // Index 2 puts MultiplyPosition right after Hidden and Border, ahead of Mirror.
        e.children.insert(e.children.begin() + 2, std::move(multiply));
    }
    return e;
}

XNode matrixPositionArray(int count) {
    XNode e;
    e.name = QStringLiteral("ArrayOfMatrixPosition");
    e.attributes = {{QStringLiteral("xmlns:xsd"), QString::fromLatin1(kXsdNamespace)},
                    {QStringLiteral("xmlns:xsi"), QString::fromLatin1(kXsiNamespace)}};
    // The first entry, the input's own, has no MultiplyPosition; the layer entries after it do.
    for (int i = 0; i < count; ++i) e.children.push_back(matrixPosition(i > 0));
    e.selfClosing = e.children.empty();
    return e;
}

// Missing zoom and pan fall back to 1 and 0, but without a Rotate or CropX1 child the caller's
// rotation or crop stays as passed in. Null border or hidden means that part is not wanted.
void readPosition(const XNode& e, Position& p, LayerBorder* border, bool* hidden) {
    const double zx = numberAt(e, "ZoomX", 1), zy = numberAt(e, "ZoomY", 1);
    // Zooms 0.5 and 0.5 become zoom 0.5 with both axes 1; 0.5 and 0.8 become zoom 1 with the axes
    // 0.5 and 0.8.
    if (sameFloat(zx, zy)) {
        p.zoom = zx;
        p.zoomX = p.zoomY = 1;
    } else {
        p.zoom = 1;
        p.zoomX = zx;
        p.zoomY = zy;
    }
    p.panX = numberAt(e, "PanX", 0);
    p.panY = numberAt(e, "PanY", 0);
    if (const XNode* r = e.findChild(QStringLiteral("Rotate"))) {
        p.rotateX = numberAt(*r, "X", 0);
        p.rotateY = numberAt(*r, "Y", 0);
        p.rotate = numberAt(*r, "Z", 0);
    }
    if (e.findChild(QStringLiteral("CropX1"))) {
        p.cropX1 = numberAt(e, "CropX1", 0);
        p.cropY1 = numberAt(e, "CropY1", 0);
        p.cropX2 = numberAt(e, "CropX2", 1);
        p.cropY2 = numberAt(e, "CropY2", 1);
    }
    if (const XNode* b = e.findChild(QStringLiteral("Border")); border && b) {
        const bool enabled = parseBool(b->childText(QStringLiteral("Enabled")), false);
        // A disabled border is expressed as thickness 0, whatever thickness is stored; radius and
        // colour are still read.
        border->thickness = enabled ? numberAt(*b, "Thickness", 0) : 0;
        border->radius = numberAt(*b, "Radius", 0);
        border->colour = colourFromVmix(b->childText(QStringLiteral("ColourHTML"), QStringLiteral("White"))).toStdString();
    }
    if (hidden) *hidden = parseBool(e.childText(QStringLiteral("Hidden")), false);
}

// Null border or hidden leaves those children untouched, as needed for the input's own entry.
void putPosition(XNode& e, const Position& p, const LayerBorder* border, const bool* hidden) {
    if (hidden) setTruth(e, "Hidden", *hidden);
    if (border) {
        XNode& b = e.ensureChild(QStringLiteral("Border"));
        setTruth(b, "Enabled", border->thickness > 0);
        // With the border off, the stored thickness is kept and only Enabled turns false; reading
        // still gives 0.
        if (border->thickness > 0) setNumber(b, "Thickness", border->thickness);
        setNumber(b, "Radius", border->radius);
        const QString colour = QString::fromStdString(border->colour).toUpper();
        // Compared as converted colours, so a stored name such as White is kept while it stands
        // for the show's colour.
        if (colourFromVmix(b.childText(QStringLiteral("ColourHTML"), QStringLiteral("White"))) != colour)
            b.setChildText(QStringLiteral("ColourHTML"), colour);
    }
    // The product is what is stored: zoom 2 with axes 0.5 and 1 writes 1 and 2, which read back as
    // zoom 1 with axes 1 and 2. The picture is the same, the split is not.
    setNumber(e, "ZoomX", p.zoomX * p.zoom);
    setNumber(e, "ZoomY", p.zoomY * p.zoom);
    setNumber(e, "PanX", p.panX);
    setNumber(e, "PanY", p.panY);
    // A Rotate child is not created just to hold zeros, but an existing one must be written even
    // then, or the old angles would remain.
    if (p.rotate != 0 || p.rotateX != 0 || p.rotateY != 0 || e.findChild(QStringLiteral("Rotate"))) {
        XNode& r = e.ensureChild(QStringLiteral("Rotate"));
        setNumber(r, "X", p.rotateX);
        setNumber(r, "Y", p.rotateY);
        setNumber(r, "Z", p.rotate);
    }
    // Crop is updated only where the entry already carries it, the same test on CropX1 that
    // reading uses.
    if (e.findChild(QStringLiteral("CropX1"))) {
        setNumber(e, "CropX1", p.cropX1);
        setNumber(e, "CropY1", p.cropY1);
        setNumber(e, "CropX2", p.cropX2);
        setNumber(e, "CropY2", p.cropY2);
    }
}

}  // namespace kvn::vmixio
