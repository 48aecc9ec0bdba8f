/*
 * Reads a title's field values out of the XML document held in an Input element's attribute and
 * puts changed ones back. Both directions split by type code: one form is a tree of named elements
 * searched at every depth, the other a flat list of items under the root. Writing parses the old
 * document, edits only fields that differ both from the recorded import and from the document, and
 * sets the attribute only when something changed.
 */
#include "interop/title_values.h"

#include "model/title_state.h"

#include <functional>
#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

const QString kTitleXml = QStringLiteral("XML");
const QString kTitleItem = QStringLiteral("item");
const QString kTitleValue = QStringLiteral("value");

bool xamlForm(int code) { return code == 9 || code == 11; }

// "Name" when present (an empty one counts), else "x:Name".
QString xamlName(const XNode& e) {
    if (e.hasAttribute(QStringLiteral("Name"))) return e.attribute(QStringLiteral("Name"));
    return e.attribute(QStringLiteral("x:Name"));
}

// Each element before its children, children in document order.
template <typename Node, typename Visit>
void eachElement(Node& e, const Visit& visit) {
    visit(e);
    for (auto& c : e.children) eachElement(c, visit);
}

}  // namespace

std::vector<std::pair<QString, QString>> titleValues(const XNode& element, int code) {
    std::vector<std::pair<QString, QString>> out;
    const QString text = element.attribute(kTitleXml);
    XNode root;
    if (text.isEmpty() || !parseXml(text, root)) return out;
    if (xamlForm(code)) {
        eachElement(std::as_const(root), [&](const XNode& e) {
            const QString name = xamlName(e);
            if (name.isEmpty()) return;
            // Text wins over Source, and Source counts only for elements whose name ends in Image.
            if (e.hasAttribute(QStringLiteral("Text")))
                out.emplace_back(name, e.attribute(QStringLiteral("Text")));
            else if (e.name.endsWith(u"Image") && e.hasAttribute(QStringLiteral("Source")))
                out.emplace_back(name, e.attribute(QStringLiteral("Source")));
        });
        return out;
    }
    for (const XNode& c : root.children)
        if (c.name == kTitleItem) out.emplace_back(c.attribute(QStringLiteral("name")), c.childText(kTitleValue));
    return out;
}

// Without a usable record, or for a field the record doesn't name, the answer is yes, so the value
// can be written. With Score recorded as 0 and the field still 0 it is no, and the document keeps
// its own text.
bool changedSinceImport(const Json* recorded, const TitleField& field) {
    if (!recorded || !recorded->is_object()) return true;
    const auto it = recorded->find(field.name);
    return it == recorded->end() || *it != Json(field.value);
}

void putTitleValues(XNode& element, int code, const TitleState& title, const Json* recorded) {
    XNode root;
    const QString text = element.attribute(kTitleXml);
    if (text.isEmpty() || !parseXml(text, root)) {
        // The tree form can't be built from field values alone, so nothing is written; the item
        // form can start from an empty root.
        if (xamlForm(code)) return;
        root = XNode{};
        root.name = QStringLiteral("items");
    }
    bool changed = false;
    if (xamlForm(code)) {
        eachElement(root, [&](XNode& e) {
            const QString name = xamlName(e);
            if (name.isEmpty() || !e.hasAttribute(QStringLiteral("Text"))) return;
            for (const TitleField& f : title.fields) {
                if (QString::fromStdString(f.name).compare(name, Qt::CaseInsensitive) != 0) continue;
                const QString value = QString::fromStdString(f.value);
                if (changedSinceImport(recorded, f) && e.attribute(QStringLiteral("Text")) != value) {
                    e.setAttribute(QStringLiteral("Text"), value);
                    changed = true;
                }
                // The first field of that name decides, whether or not it led to an edit; later
                // ones aren't looked at.
                break;
            }
        });
    } else {
        for (const TitleField& f : title.fields) {
            if (!changedSinceImport(recorded, f)) continue;
            const QString name = QString::fromStdString(f.name), value = QString::fromStdString(f.value);
            XNode* item = nullptr;
            for (XNode& c : root.children)
                if (c.name == kTitleItem && c.attribute(QStringLiteral("name")).compare(name, Qt::CaseInsensitive) == 0) item = &c;
            if (!item) {
                // A field that is empty and has no item in the document needs none.
                if (value.isEmpty()) continue;
                XNode fresh;
                fresh.name = kTitleItem;
                fresh.attributes = {{QStringLiteral("name"), name}, {QStringLiteral("version"), QStringLiteral("2")}};
                root.children.push_back(std::move(fresh));
                root.selfClosing = false;
                // The pointer holds only until the next push_back, so each field looks its item up
                // anew.
                item = &root.children.back();
            }
            const XNode* v = item->findChild(kTitleValue);
            if (!v || !v->children.empty() || v->text != value) {
                item->setChildText(kTitleValue, value);
                changed = true;
            }
        }
    }
    if (!changed) return;
    element.setAttribute(kTitleXml, xamlForm(code) ? toXml(root, {.declaration = false, .closeOnNewLine = true}) : compactXml(root));
}

// For an element without text and children, selfClosing decides between the short tag and an open
// and close pair. Text is written only where there are no child elements.
QString compactXml(const XNode& e) {
    QString out = u'<' + e.name;
    for (const auto& [name, value] : e.attributes) out += u' ' + name + QStringLiteral("=\"") + escapeAttribute(value) + u'"';
    if (e.children.empty() && e.text.isEmpty()) return out + (e.selfClosing ? QStringLiteral(" />") : QStringLiteral("></") + e.name + u'>');
    out += u'>';
    if (e.children.empty()) out += escapeText(e.text);
    for (const XNode& c : e.children) out += compactXml(c);
    return out + QStringLiteral("</") + e.name + u'>';
}

}  // namespace kvn::vmixio
