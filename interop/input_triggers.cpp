/*
 * Brings the "Triggers" document in line with the input's triggers by comparing identities: each
 * stored element is read back and reduced to an identity string, as is each trigger of the show.
 * Equal lists end the work early. Otherwise the document is rebuilt under its own root, reusing a
 * stored element wherever an identity matches.
 */
#include "interop/input_triggers.h"

#include "interop/compound_settings.h"
#include "interop/function_elements.h"
#include "interop/input_element.h"

#include "model/input_state.h"

namespace kvn::vmixio {

void writeTriggers(XNode& e, const InputState& in, const WriteCtx& ctx) {
    const QString name = QStringLiteral("Triggers");
    const QString text = e.attribute(name);
    XNode root;
    // A text that is no document is replaced by one holding the triggers.
    if (!parseXmlText(text, root)) {
        root = XNode{};
        root.name = QStringLiteral("ArrayOfInputTrigger");
        root.attributes = {{QStringLiteral("xmlns:xsd"), QString::fromLatin1(kXsdNamespace)},
                           {QStringLiteral("xmlns:xsi"), QString::fromLatin1(kXsiNamespace)}};
    }
    std::vector<std::string> old, wanted;
    old.reserve(root.children.size());
    for (const XNode& c : root.children) old.push_back(triggerIdentity(readTrigger(c)));
    wanted.reserve(in.triggers.size());
    for (const InputTrigger& t : in.triggers) wanted.push_back(triggerIdentity(t));
    // An empty attribute is written even with no triggers, so it ends up holding an empty array.
    if (old == wanted && !text.isEmpty()) return;

    XNode doc = root;
    doc.children.clear();
    // Each stored element serves once, so duplicates pair up in order: stored A, A, B and wanted
    // A, B, A take elements 0, 2 and 1.
    std::vector<bool> used(old.size(), false);
    for (std::size_t i = 0; i < in.triggers.size(); ++i) {
        XNode element;
        std::size_t j = 0;
        while (j < old.size() && (used[j] || old[j] != wanted[i])) ++j;
        if (j < old.size()) {
            used[j] = true;
            element = root.children[j];
        } else {
            element = functionElement(QStringLiteral("InputTrigger"));
        }
        putTrigger(element, in.triggers[i], ctx.numbers);
        doc.children.push_back(std::move(element));
    }
    doc.selfClosing = doc.children.empty();
    e.setAttribute(name, toXml(doc));
}

}  // namespace kvn::vmixio
