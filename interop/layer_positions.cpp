/*
 * Carries placement between an Input element and the input's state. Reading takes one position
 * document, while writing updates both, each from its own stored tree, so that entries and
 * children unknown to the show survive. Entry 0 is the input itself and entry k belongs to
 * layers[k - 1]. The layer inputs travel separately, in the Overlay attributes.
 */
#include "interop/layer_positions.h"

#include "interop/matrix_position.h"
#include "interop/function_elements.h"

#include "model/input_state.h"
#include "model/show_caps.h"

namespace kvn::vmixio {

namespace {

// Reads as no layer input, like an absent attribute; writing removes the attribute instead of
// storing this key.
const QString kNoLayerInput = QString::fromLatin1(kNilKey);
constexpr int kLayerCount = 10;

QString overlayName(int i) { return QStringLiteral("Overlay%1").arg(i); }

// "PositionsExtended" first, "Positions" when that one does not read.
bool positionDocument(const XNode& e, XNode& doc) {
    return parseXmlText(e.attribute(QStringLiteral("PositionsExtended")), doc) || parseXmlText(e.attribute(QStringLiteral("Positions")), doc);
}

// Whether two trees write the same text, without writing them.
bool sameTree(const XNode& a, const XNode& b) {
    if (a.name != b.name || a.attributes != b.attributes || a.children.size() != b.children.size()) return false;
    // Text and tag form count only for childless nodes; with children present, neither is
    // compared.
    if (a.children.empty()) return a.selfClosing == b.selfClosing && (a.selfClosing || a.text == b.text);
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!sameTree(a.children[i], b.children[i])) return false;
    return true;
}

// Edits a copy and keeps the parsed tree as the reference, so the attribute is rewritten only when
// a value really changed.
void writeDocument(XNode& e, const QString& name, int entries, const InputState& in) {
    XNode tree;
    const QString text = attributeXml(e, name, matrixPositionArray(entries), tree);
    XNode copy = tree;
    if (!copy.children.empty()) {
        XNode& own = copy.children.front();
        putPosition(own, in.positionMain, nullptr, nullptr);
        if (parseBool(own.childText(QStringLiteral("Mirror")), false) != in.mirror) own.setChildText(QStringLiteral("Mirror"), lowerBoolText(in.mirror));
    }
    // Stops at the shorter of the two lists: a 7-entry document takes layers 0 to 5, and entries
    // beyond the show's layers stay as they were.
    for (std::size_t k = 1; k < copy.children.size() && k - 1 < in.layers.size(); ++k) {
        const LayerState& layer = in.layers[k - 1];
        const bool hidden = !layer.enabled;
        putPosition(copy.children[k], layer.position, &layer.border, &hidden);
    }
    // A text that is no document stands for the fallback: it is replaced
    // only when the show's values differ from it.
    if (text.isEmpty() || !sameTree(copy, tree)) e.setAttribute(name, toXml(copy));
}

}  // namespace

void readPositions(const XNode& e, InputState& in) {
    XNode doc;
    const bool parsed = positionDocument(e, doc);
    // Checked before the state is touched, so an input over the cap throws with its placement and
    // layers unchanged.
    if (parsed && doc.children.size() > kMostInputLayers + 1)  // the input's own entry first
        throw CapReached(layersPastText(inputPlace(std::size_t(in.number), in.title), std::to_string(doc.children.size() - 1)));
    if (parsed && !doc.children.empty()) {
        // Read into a copy because readPosition may also set the crop; only zoom, pan and rotation
        // are then copied back. Starting from positionMain keeps its rotation when the entry has
        // none.
        Position p = in.positionMain;
        readPosition(doc.children.front(), p, nullptr, nullptr);
        Position& main = in.positionMain;
        main.zoom = p.zoom;
        main.zoomX = p.zoomX;
        main.zoomY = p.zoomY;
        main.panX = p.panX;
        main.panY = p.panY;
        main.rotate = p.rotate;
        main.rotateX = p.rotateX;
        main.rotateY = p.rotateY;
    }
    in.layers.assign(kLayerCount, LayerState{});
    for (int i = 0; i < kLayerCount; ++i) {
        LayerState& layer = in.layers[i];
        // Taken before the document check, so a layer gets its input even when there is no
        // position entry for it.
        if (const QString key = e.attribute(overlayName(i)); !key.isEmpty() && key != kNoLayerInput) layer.input = key.toStdString();
        if (!parsed || std::size_t(i) + 1 >= doc.children.size()) continue;
        bool hidden = false;
        readPosition(doc.children[i + 1], layer.position, &layer.border, &hidden);
        layer.enabled = !hidden;
        const Position& p = layer.position;
        // Cropping counts as on unless the rectangle is the full picture, 0, 0 to 1, 1.
        layer.cropping = !(p.cropX1 == 0 && p.cropY1 == 0 && p.cropX2 == 1 && p.cropY2 == 1);
    }
}

void writePositions(XNode& e, const InputState& in) {
    // Set Overlay attributes stand together after FlattenLayers (or Rate).
    QString anchor = e.hasAttribute(QStringLiteral("FlattenLayers")) ? QStringLiteral("FlattenLayers") : QStringLiteral("Rate");
    for (int i = 0; i < kLayerCount; ++i) {
        const QString name = overlayName(i);
        if (std::size_t(i) < in.layers.size() && in.layers[i].input && !in.layers[i].input->empty()) {
            // The anchor moves to the attribute just written, which keeps the Overlay attributes
            // in ascending order even when some layers have no input.
            setAttributeAfter(e, name, QString::fromStdString(*in.layers[i].input), {anchor, QStringLiteral("FlattenLayers"), QStringLiteral("Rate")});
            anchor = name;
        } else {
            e.removeAttribute(name);
        }
    }
    writeDocument(e, QStringLiteral("Positions"), 7, in);
    writeDocument(e, QStringLiteral("PositionsExtended"), 11, in);
}

}  // namespace kvn::vmixio
