#include "titles/datasources/xml_tree.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace kvn {

namespace {

// Elements and attributes by qualified name; the text of an element is all
// its character data in one. Past `maxNodes` elements and attributes the
// read ends: nothing more is built.
class XNodeBuilder : public XmlTreeBuilder {
public:
    XNodeBuilder(XNode& root, std::size_t maxNodes, CellBudget* budget)
        : current_(&root), maxNodes_(maxNodes), budget_(budget)
    {
    }

    bool finished() const override { return nodes_ > maxNodes_; }

    void handing(qsizetype bytes) override
    {
        // The parser's copies of its largest piece, counted once.
        const std::size_t held = 3 * std::size_t(bytes);
        if (held > parserBytes_) {
            take(held - parserBytes_);
            parserBytes_ = held;
        }
    }

    void startElement(const XmlElementView& element) override
    {
        nodes_ += 1 + element.attributes.size();
        if (finished())
            return;
        std::size_t bytes = kElementBytes + 2 * std::size_t(element.qualifiedName.size());
        for (const XmlAttributeView& a : element.attributes)
            bytes += kAttributeBytes + 2 * std::size_t(a.qualifiedName.size() + a.value.size());
        take(bytes);
        auto node = std::make_unique<XNode>();
        node->name = element.qualifiedName.toString();
        for (const XmlAttributeView& a : element.attributes)
            node->attributes[a.qualifiedName.toString()] = a.value.toString();
        node->parent = current_;
        current_->children.push_back(std::move(node));
        current_ = current_->children.back().get();
    }
    void endElement(bool) override
    {
        if (current_->parent)
            current_ = current_->parent;
    }
    void characters(QStringView text) override
    {
        // Twice, for the room a growing text keeps.
        take(4 * std::size_t(text.size()));
        current_->text += text;
    }

private:
    // What an element and an attribute take beside their names and values
    // (the node, its place among its parent's children, the texts' heads,
    // the allocator's rounding), a little over what was measured.
    static constexpr std::size_t kElementBytes = sizeof(XNode) + 96;
    static constexpr std::size_t kAttributeBytes = 160;

    void take(std::size_t bytes)
    {
        if (budget_)
            budget_->takeBytes(bytes);
    }

    XNode* current_;
    const std::size_t maxNodes_;
    CellBudget* const budget_;
    std::size_t nodes_ = 0;
    std::size_t parserBytes_ = 0;
};

bool nameMatches(const XNode& node, const QString& step)
{
    return step == node.name || step == localName(node.name);
}

// A path's selection as one walk in document order. Each element carries
// the states it was reached in (step k next, and whether that step may
// match at any depth below), each once: an element that many routes reach
// through several "//" steps is walked and selected once, so the walk costs
// the elements times the steps at most.
class Selection {
public:
    Selection(const QStringList& steps, std::size_t most)
        : steps_(steps), final_(int(steps.size())), most_(most), seen_(2 * std::size_t(steps.size() + 1), 0),
          levels_(std::size_t(kMaxXmlDepth) + 2)
    {
    }

    std::vector<const XNode*> run(const XNode& root)
    {
        // Each named step takes one level, and no tree is deeper than the cap.
        const auto named = std::count_if(steps_.begin(), steps_.end(), [](const QString& s) { return !s.isEmpty(); });
        if (named > kMaxXmlDepth + 1)
            return {};
        ++stamp_;
        if (add(levels_[0], 0, false))
            take(root);
        walk(root, 0);
        return std::move(out_);
    }

private:
    // Adds state (k, anyDepth) to `states`, past any empty steps, unless it
    // is there; true when it is the end of the path.
    bool add(std::vector<int>& states, int k, bool anyDepth)
    {
        for (; k < final_ && steps_[k].isEmpty(); ++k)
            anyDepth = true;
        const int code = 2 * k + (anyDepth ? 1 : 0);
        if (seen_[std::size_t(code)] != stamp_) {
            seen_[std::size_t(code)] = stamp_;
            states.push_back(code);
        }
        return k == final_;
    }

    void take(const XNode& node)
    {
        if (out_.size() == most_)
            throw std::runtime_error("The path selects more than " + std::to_string(most_) +
                                     " elements; a data source holds at most " + std::to_string(kMaxDataCells) + " cells");
        out_.push_back(&node);
    }

    // `level` bounds the walk for trees built by hand.
    void walk(const XNode& node, int level)
    {
        if (level > kMaxXmlDepth)
            return;
        const std::vector<int>& states = levels_[std::size_t(level)];
        std::vector<int>& next = levels_[std::size_t(level) + 1];
        for (const auto& c : node.children) {
            next.clear();
            ++stamp_;
            bool selected = false;
            for (const int code : states) {
                const int k = code / 2;
                if (k == final_)
                    continue;
                if (steps_[k] == QLatin1String("*") || nameMatches(*c, steps_[k]))
                    selected |= add(next, k + 1, false);
                if (code % 2)
                    add(next, k, true);
            }
            if (selected)
                take(*c);
            if (!next.empty())
                walk(*c, level + 1);
        }
    }

    const QStringList& steps_;
    const int final_;  // the state past the last step
    const std::size_t most_;
    std::vector<std::uint64_t> seen_;  // by state: the stamp of the states it was last added to
    std::uint64_t stamp_ = 0;
    std::vector<std::vector<int>> levels_;  // the states of the element walked at each level
    std::vector<const XNode*> out_;
};

}  // namespace

QString localName(const QString& name)
{
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

const XNode* XNode::child(const QString& wanted) const
{
    for (const auto& c : children)
        if (nameMatches(*c, wanted))
            return c.get();
    return nullptr;
}

QString XNode::fullText() const
{
    // Depth first without recursion: the stack holds the children still to visit.
    QString out;
    std::vector<std::pair<const XNode*, std::size_t>> stack{{this, 0}};
    out += text;
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == node->children.size()) {
            stack.pop_back();
            continue;
        }
        const XNode* c = node->children[next++].get();
        out += c->text;
        stack.push_back({c, 0});
    }
    return out;
}

std::unique_ptr<XNode> parseXml(const QByteArray& bytes, CellBudget* budget, std::size_t maxNodes)
{
    auto root = std::make_unique<XNode>();
    root->name = QStringLiteral("#document");
    XNodeBuilder builder(*root, maxNodes, budget);
    const XmlReadResult read = readXml(bytes, builder);
    if (builder.finished())
        throw std::runtime_error("the document holds more than " + std::to_string(maxNodes) +
                                 " elements and attributes, which Kavren does not read");
    // A document that breaks off after its first element yields what was
    // read; one nested too deep, or refused, yields nothing.
    const bool broken = read.end == XmlEnd::Malformed || read.end == XmlEnd::Cut;
    if (read.end == XmlEnd::TooDeep || read.end == XmlEnd::Refused || (broken && root->children.empty()))
        throw std::runtime_error(read.error);
    return root;
}

std::vector<const XNode*> selectPath(const XNode& node, const QStringList& steps, std::size_t most)
{
    return Selection(steps, most).run(node);
}

std::string firstChildText(const XNode& node, const QStringList& candidates)
{
    for (const QString& name : candidates)
        if (const XNode* c = node.child(name))
            return c->fullText().trimmed().toStdString();
    return {};
}

}  // namespace kvn
