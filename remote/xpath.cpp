/*
 * Evaluates an XPath subset over the XML tree by recursive descent, computing values while it
 * reads the path instead of building a syntax tree first. evaluateXPath trims the path and hands
 * it to an evaluator whose path() carries a node-set from step to step; a step gathers candidates
 * and narrows them by its predicates, which go through the expression grammar and from there back
 * into path(). These methods share the read position, the context item with its position and size,
 * and the work budget. A syntax error or an exhausted budget throws and ends the evaluation;
 * xpathText turns that into no value.
 */
#include "remote/xpath.h"

#include "remote/state_xml.h"
#include "remote/xml_doc.h"
#include "remote/xml_values.h"

#include <cmath>
#include <functional>
#include <limits>
#include <locale.h>
#include <map>
#include <stdexcept>
#include <stdlib.h>
#include <unordered_set>
#include <variant>

namespace kvn::net {

namespace {

using XPathValue = std::variant<double, std::string, bool, XPathNodeSet>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Nested expressions (brackets, arguments, predicates) one path may hold.
constexpr int kMaxNesting = 200;

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

// The work one evaluation has done, in units of a node visited, a candidate
// tested or a value compared (long texts count one unit per 64 bytes).
// Nested "//" predicates cost elements^(depth + 1); the limit ends such a
// query within milliseconds instead of holding the calling thread.
class WorkBudget {
public:
    void spend(std::size_t units)
    {
        // The units are added before the test, so a failed evaluation reports a total above the
        // limit; a total of exactly kXPathWorkLimit still passes.
        spent_ += units;
        if (spent_ > kXPathWorkLimit)
            fail("XPath: query too complex");
    }
    // The 1 makes short and empty texts cost something too: 130 bytes cost 1 + 130 / 64 = 3 units.
    void spendText(std::size_t bytes) { spend(1 + bytes / 64); }
    std::size_t spent() const { return spent_; }

private:
    std::size_t spent_ = 0;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return isLetter(c) || c == '_'; }
// The colon counts as a name character, so a prefixed name such as "a:b" is one name. It also
// means "child::" and "attribute::" must be accepted before a name is read, or they would become
// part of it.
bool isNameChar(char c) { return isNameStart(c) || isDigit(c) || c == '-' || c == '.' || c == ':'; }
// Blanks between the tokens of a path; isTrimmed is the narrower set, without \v and \f, used on
// the ends of texts and by normalizeSpace.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isTrimmed(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isTrimmed(s.back()))
        s.remove_suffix(1);
    return s;
}

// strtod in the C locale, whatever locale the program runs in.
double readDouble(const char* text, char** end)
{
    // Created on the first call and kept for the life of the program. Under a locale with a
    // decimal comma, plain strtod would stop at the dot of "1.5" and give 1.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

std::string itemString(const XPathItem& item) { return item.node ? stringValue(*item.node) : item.text; }

std::string itemString(const XPathItem& item, WorkBudget& budget)
{
    // The text is built first and charged afterwards, since its length is not known before.
    std::string text = itemString(item);
    budget.spendText(text.size());
    return text;
}

std::string toString(const XPathValue& v, WorkBudget& budget)
{
    if (const double* d = std::get_if<double>(&v))
        return numberText(*d, 15);
    if (const std::string* s = std::get_if<std::string>(&v))
        return *s;
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    const auto& set = std::get<XPathNodeSet>(v);
    // A node-set stands for its first item alone; an empty set gives an empty text, which toNumber
    // then turns into NaN.
    return set.empty() ? std::string() : itemString(set.front(), budget);
}

double textNumber(const std::string& text)
{
    const std::string t(trim(text));
    // Without this test an empty text would count as 0: strtod reads nothing, and the end it
    // reports is also the end of the text.
    if (t.empty())
        return kNaN;
    char* end = nullptr;
    const double d = readDouble(t.c_str(), &end);
    // The number must fill the whole trimmed text: " 12 " gives 12, while "12px" stops after the 2
    // and gives NaN.
    return end == t.c_str() + t.size() ? d : kNaN;
}

double toNumber(const XPathValue& v, WorkBudget& budget)
{
    if (const double* d = std::get_if<double>(&v))
        return *d;
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    return textNumber(toString(v, budget));
}

bool truth(const XPathValue& v)
{
    if (const double* d = std::get_if<double>(&v))
        return *d != 0 && !std::isnan(*d);
    if (const std::string* s = std::get_if<std::string>(&v))
        return !s->empty();
    if (const bool* b = std::get_if<bool>(&v))
        return *b;
    return !std::get<XPathNodeSet>(v).empty();
}

enum class Op { Ne, Le, Ge, Eq, Lt, Gt };

// Tried in this order, so "!=" wins over "=" and "<=" over "<".
constexpr std::pair<std::string_view, Op> kOperators[] = {
    {"!=", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge}, {"=", Op::Eq}, {"<", Op::Lt}, {">", Op::Gt},
};

// Node-sets are unfolded first, one item at a time as text, until both sides are plain values.
// With two sets this tries the pairs until one holds, so the cost can reach the product of their
// sizes; each call therefore spends a unit.
bool compare(const XPathValue& a, const XPathValue& b, Op op, WorkBudget& budget)
{
    budget.spend(1);
    if (const auto* set = std::get_if<XPathNodeSet>(&a)) {
        for (const XPathItem& item : *set) {
            if (compare(XPathValue(itemString(item, budget)), b, op, budget))
                return true;
        }
        // No item satisfied the operator. An empty set ends here for every operator, "!="
        // included: [@a != 'x'] drops an element that has no attribute a.
        return false;
    }
    if (const auto* set = std::get_if<XPathNodeSet>(&b)) {
        for (const XPathItem& item : *set) {
            if (compare(a, XPathValue(itemString(item, budget)), op, budget))
                return true;
        }
        return false;
    }
    if (std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b)) {
        if (op == Op::Eq)
            return truth(a) == truth(b);
        return op == Op::Ne && truth(a) != truth(b);
    }
    // Two texts are compared as numbers only for the ordering operators. So '1.0' = '1' is false,
    // while '1.0' = 1 has a number on one side, goes on to the numeric comparison and is true.
    if (!std::holds_alternative<double>(a) && !std::holds_alternative<double>(b) && (op == Op::Eq || op == Op::Ne))
        return (std::get<std::string>(a) == std::get<std::string>(b)) == (op == Op::Eq);
    const double x = toNumber(a, budget), y = toNumber(b, budget);
    // A text that is no number has become NaN by now: it is unequal to everything, and no other
    // operator holds for it.
    if (std::isnan(x) || std::isnan(y))
        return op == Op::Ne;
    switch (op) {
    case Op::Ne: return x != y;
    case Op::Le: return x <= y;
    case Op::Ge: return x >= y;
    case Op::Eq: return x == y;
    case Op::Lt: return x < y;
    case Op::Gt: return x > y;
    }
    return false;
}

std::string normalizeSpace(std::string_view text)
{
    std::string out;
    bool gap = false;
    for (const char c : text) {
        if (isTrimmed(c)) {
            // A blank is only remembered here and written when the next other character arrives.
            // Leading blanks leave gap false because out is still empty, and trailing ones never
            // meet a next character: "  a   b " becomes "a b".
            gap = !out.empty();
            continue;
        }
        if (gap)
            out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

// Element items of `set`, each followed by the elements below it in
// pre-order; value items dropped, every node taken once.
// `seen` is null when the walk cannot meet a node twice (one start node).
void addDescendants(const XmlNode& node, XPathNodeSet& out, std::unordered_set<const XmlNode*>* seen,
                    WorkBudget& budget)
{
    budget.spend(1);
    // The item holds a pointer into the tree, not a copy, so the tree must outlive the node-set.
    if (!seen || seen->insert(&node).second)
        out.push_back({&node, {}});
    for (const XmlChild& child : node.children) {
        if (child.element)
            addDescendants(*child.element, out, seen, budget);
    }
}

XPathNodeSet descendants(const XPathNodeSet& set, WorkBudget& budget)
{
    XPathNodeSet out;
    std::unordered_set<const XmlNode*> seen;
    for (const XPathItem& item : set) {
        // With several start nodes one may lie below another, and its subtree would then be listed
        // twice; `seen` prevents that. A single start node needs no such bookkeeping.
        if (item.node)
            addDescendants(*item.node, out, set.size() > 1 ? &seen : nullptr, budget);
    }
    return out;
}

enum class Axis { Self, Parent, Attribute, Child, Text, Node };

// Appends the items of `axis` from `item` that pass the name test to `out`.
void addCandidates(const XPathItem& item, Axis axis, const std::string& name, XPathNodeSet& out)
{
    // Handled before the node test so that "." also works on a value item, such as an attribute's
    // text inside a predicate.
    if (axis == Axis::Self) {
        out.push_back(item);
        return;
    }
    const XmlNode* node = item.node;
    // A value item has no node to move from, so every axis except self yields nothing.
    if (!node)
        return;
    const bool any = name == "*";
    switch (axis) {
    case Axis::Parent:
        if (node->parent)
            out.push_back({node->parent, {}});
        break;
    case Axis::Attribute:
        for (const auto& [key, value] : node->attributes) {
            if (any || key == name)
                out.push_back({nullptr, value});
        }
        break;
    // Child, Text and Node share this loop. For text() and node() `name` holds the word "text" or
    // "node", so the axis has to decide before the name is compared; text pieces pass for both of
    // them but not for Child.
    default:
        for (const XmlChild& child : node->children) {
            if (child.element && axis != Axis::Text && (axis == Axis::Node || any || child.element->name == name))
                out.push_back({child.element.get(), {}});
            else if (!child.element && axis != Axis::Child)
                out.push_back({nullptr, child.text});
        }
        break;
    }
}

class XPathEvaluator;
using Args = std::vector<XPathValue>;
using Function = XPathValue (*)(XPathEvaluator&, const Args&);

// The state of one evaluation: the path text, the position in it, the
// document root and the context. Parsing and evaluating are one pass; a
// predicate's text is read again for every candidate it tests.
class XPathEvaluator {
public:
    XPathEvaluator(std::string_view path, const XmlNode& root, const XmlNode& context)
        : text_(path), root_(root), context_{&context, {}}
    {
    }

    // The top level is a location path, not an expression, so functions, literals and comparisons
    // work only inside predicates. Text left over after the path is an error: "a b" stops before
    // the b.
    XPathNodeSet run()
    {
        XPathNodeSet result = path();
        skipSpace();
        if (pos_ < text_.size())
            fail("XPath syntax error");
        return result;
    }

    // The text of argument `i`, or the context item's string value.
    std::string argText(const Args& args, size_t i)
    {
        return i < args.size() ? toString(args[i], budget_) : itemString(context_, budget_);
    }
    std::size_t work() const { return budget_.spent(); }
    double position() const { return contextPosition_; }
    double size() const { return contextSize_; }

private:
    void skipSpace()
    {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }
    // Moves past blanks even when the answer is false. After a true result pos_ is exactly on `c`,
    // which callers rely on when they step over it with ++pos_.
    bool at(char c)
    {
        skipSpace();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    bool startsWith(std::string_view token)
    {
        skipSpace();
        return std::string_view(text_).substr(pos_).starts_with(token);
    }
    bool accept(std::string_view token)
    {
        if (!startsWith(token))
            return false;
        pos_ += token.size();
        return true;
    }
    // "and" and "or" count only when no name character follows.
    bool acceptKeyword(std::string_view word)
    {
        if (!startsWith(word))
            return false;
        const size_t after = pos_ + word.size();
        // Keeps "or" from matching the start of "order". The hyphen is a name character as well,
        // so "or-x" is not the keyword either.
        if (after < text_.size() && isNameChar(text_[after]))
            return false;
        pos_ = after;
        return true;
    }
    bool atNameStart()
    {
        skipSpace();
        return pos_ < text_.size() && isNameStart(text_[pos_]);
    }
    // Does not skip blanks or check the first character; the caller must have found a name start
    // at pos_.
    std::string readName()
    {
        const size_t start = pos_;
        while (pos_ < text_.size() && isNameChar(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::string nameTest()
    {
        if (accept("*"))
            return "*";
        if (!atNameStart())
            fail("XPath: name expected");
        return readName();
    }

    XPathNodeSet path()
    {
        XPathNodeSet set;
        // "//" is tested before "/", which would otherwise match its first half. Starting from the
        // document node and all elements, the step then takes children, so "//a" finds each a at
        // whatever depth.
        if (accept("//")) {
            set = step(rootDescendants());
        } else if (accept("/")) {
            set = {{&root_, {}}};
            // A lone "/" is a complete path that selects the document node, so a step is read only
            // when the next character can start one.
            if (!(atNameStart() || at('*') || at('@') || at('.')))
                return set;
            set = step(set);
        } else {
            // The set holds a copy of the context item, because the step's predicates overwrite
            // context_ while they run.
            set = step({context_});
        }
        for (;;) {
            if (accept("//"))
                set = step(descendants(set, budget_));
            else if (accept("/"))
                set = step(set);
            else
                return set;
        }
    }

    XPathNodeSet step(const XPathNodeSet& input)
    {
        Axis axis = Axis::Child;
        std::string name;
        // The order matters: "." would also match the start of "..", and nameTest would read an
        // axis prefix as part of the name.
        if (accept("..")) {
            axis = Axis::Parent;
        } else if (accept(".")) {
            axis = Axis::Self;
        } else if (accept("@") || accept("attribute::")) {
            axis = Axis::Attribute;
            name = nameTest();
        } else {
            accept("child::");
            name = nameTest();
            if (name != "*" && at('(')) {
                ++pos_;
                if (!accept(")"))
                    fail("XPath: expected )");
                if (name == "text")
                    axis = Axis::Text;
                else if (name == "node")
                    axis = Axis::Node;
                else
                    fail("XPath: unexpected function " + name);
            }
        }
        // All predicates are located and skipped before candidates are gathered, so reading can go
        // on behind them even when there is nothing to test. An error inside a predicate therefore
        // shows only when a candidate reaches it.
        std::vector<size_t> predicates;  // where each predicate's expression starts
        while (at('[')) {
            predicates.push_back(pos_ + 1);
            pos_ = closingBracket(pos_) + 1;
        }
        const size_t after = pos_;
        XPathNodeSet result;
        // Only parents can repeat: the input holds each node once, and
        // distinct nodes have distinct children.
        std::unordered_set<const XmlNode*> taken;
        const bool mayRepeat = axis == Axis::Parent;
        XPathNodeSet kept;
        // Predicates run separately on the candidates of each input item, so positions restart
        // there: "/r/list/item[1]" gives the first item of every list. A second predicate counts
        // among the survivors of the first.
        for (const XPathItem& item : input) {
            kept.clear();
            addCandidates(item, axis, name, kept);
            budget_.spend(1 + kept.size());
            for (const size_t start : predicates)
                kept = filter(kept, start);
            for (XPathItem& c : kept) {
                if (!c.node || !mayRepeat || taken.insert(c.node).second)
                    result.push_back(std::move(c));
            }
        }
        // The filters have moved pos_ back into the predicates; the path goes on behind the last
        // "]".
        pos_ = after;
        return result;
    }

    // The "]" matching the "[" at `open`; brackets nest, quoted text is
    // skipped. A quote without its closing one is left to the predicate's
    // parse, which reports the unterminated string.
    size_t closingBracket(size_t open)
    {
        budget_.spendText(text_.size() - open);
        int depth = 0;
        for (size_t i = open; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '\'' || c == '"') {
                if (const size_t close = text_.find(c, i + 1); close != std::string::npos)
                    i = close;
            } else if (c == '[') {
                // In "a[b[1]]" the depth goes 1, 2, then back to 1 at the inner "]" and 0 at the
                // last one, which is returned.
                ++depth;
            } else if (c == ']' && --depth == 0) {
                return i;
            }
        }
        fail("XPath: unbalanced [");
    }

    // Evaluates the predicate starting at `start` once per candidate and returns those that pass.
    // Predicates nest, so the outer context is put back at the end; when an error is thrown it is
    // not, which is harmless because the evaluation ends with it.
    XPathNodeSet filter(const XPathNodeSet& input, size_t start)
    {
        const XPathItem savedContext = context_;
        const double savedPosition = contextPosition_, savedSize = contextSize_;
        XPathNodeSet kept;
        for (size_t i = 0; i < input.size(); ++i) {
            budget_.spend(1);
            context_ = input[i];
            contextPosition_ = double(i + 1);
            contextSize_ = double(input.size());
            pos_ = start;
            const XPathValue v = expression();
            if (!at(']'))
                fail("XPath: expected ]");
            const double* n = std::get_if<double>(&v);
            // A number is a position test rather than a truth value. With three candidates
            // [last()] yields 3 each time and keeps only the third; [position() > 1] yields a bool
            // and keeps the last two.
            if (n ? *n == contextPosition_ : truth(v))
                kept.push_back(input[i]);
        }
        context_ = savedContext;
        contextPosition_ = savedPosition;
        contextSize_ = savedSize;
        return kept;
    }

    XPathValue expression()
    {
        // Counts the expressions currently open and gives the count back on every way out.
        // Parentheses, arguments and predicates all recurse through expression(), so this bounds
        // how much call stack a path can use; the 201st level fails.
        struct Nesting {
            explicit Nesting(int& depth) : depth_(depth)
            {
                if (++depth_ > kMaxNesting)
                    fail("XPath: expression nested too deeply");
            }
            ~Nesting() { --depth_; }
            int& depth_;
        } nesting(nesting_);
        XPathValue v = andExpression();
        while (acceptKeyword("or")) {
            // The right side is evaluated even when the left already decides, because evaluating
            // is also what moves pos_ past it. Without an "or" the value keeps its type, which
            // lets filter recognise a number as a position.
            const XPathValue right = andExpression();
            v = truth(v) || truth(right);
        }
        return v;
    }

    XPathValue andExpression()
    {
        XPathValue v = comparison();
        while (acceptKeyword("and")) {
            const XPathValue right = comparison();
            v = truth(v) && truth(right);
        }
        return v;
    }

    XPathValue comparison()
    {
        // Takes at most one operator: in [1 < 2 < 3] the second "<" is left unread and filter
        // reports the missing "]".
        XPathValue left = primary();
        for (const auto& [token, op] : kOperators) {
            if (accept(token)) {
                const XPathValue right = primary();
                return compare(left, right, op, budget_);
            }
        }
        return left;
    }

    XPathValue primary()
    {
        skipSpace();
        if (pos_ >= text_.size())
            fail("XPath: unexpected end");
        const char c = text_[pos_];
        const bool digitNext = pos_ + 1 < text_.size() && isDigit(text_[pos_ + 1]);
        if (c == '\'' || c == '"') {
            const size_t close = text_.find(c, pos_ + 1);
            if (close == std::string::npos)
                fail("XPath: unterminated string");
            std::string literal = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return literal;
        }
        // A sign or dot starts a number only when a digit follows, so ".5" is a number while "."
        // and ".." go on to path().
        if (isDigit(c) || ((c == '-' || c == '.') && digitNext)) {
            char* end = nullptr;
            const double d = readDouble(text_.c_str() + pos_, &end);
            pos_ = size_t(end - text_.c_str());
            return d;
        }
        if (c == '(') {
            ++pos_;
            XPathValue v = expression();
            if (!accept(")"))
                fail("XPath: expected )");
            return v;
        }
        if (isNameStart(c)) {
            const size_t start = pos_;
            const std::string name = readName();
            // A name followed by "(" is a function call, except text() and node(), which are
            // steps. In the other cases the name is given back and path() reads it again.
            if (name != "text" && name != "node" && at('(')) {
                ++pos_;
                return call(name);
            }
            pos_ = start;
        }
        return path();
    }

    XPathValue call(const std::string& name)
    {
        Args args;
        if (!accept(")")) {
            for (;;) {
                // Arguments are evaluated before the name is looked up, so an error in an argument
                // is reported ahead of an unknown function.
                args.push_back(expression());
                if (accept(","))
                    continue;
                if (accept(")"))
                    break;
                fail("XPath: expected )");
            }
        }
        const auto& table = functions();
        const auto it = table.find(name);
        if (it == table.end())
            fail("XPath: unknown function " + name);
        return it->second(*this, args);
    }

    static const std::map<std::string, Function, std::less<>>& functions();

    // Every element of the document, walked once per evaluation: predicates
    // that start with "//" ask for it once per candidate.
    const XPathNodeSet& rootDescendants()
    {
        // Filled once and not replaced afterwards, so the returned reference stays valid while a
        // step iterates over it and its predicates ask for the same set.
        if (!rootDescendants_)
            rootDescendants_ = descendants({{&root_, {}}}, budget_);
        return *rootDescendants_;
    }

    std::string text_;  // owned: strtod needs a terminated text
    size_t pos_ = 0;
    const XmlNode& root_;
    XPathItem context_;
    double contextPosition_ = 1;
    double contextSize_ = 1;
    int nesting_ = 0;
    WorkBudget budget_;
    std::optional<XPathNodeSet> rootDescendants_;
};

const std::map<std::string, Function, std::less<>>& XPathEvaluator::functions()
{
    using E = XPathEvaluator;
    static const std::map<std::string, Function, std::less<>> table{
        {"last", [](E& e, const Args&) -> XPathValue { return e.size(); }},
        {"position", [](E& e, const Args&) -> XPathValue { return e.position(); }},
        {"count",
         [](E&, const Args& a) -> XPathValue {
             // Without an argument, or with one that is not a node-set, the count is 0 rather than
             // an error.
             const auto* set = a.empty() ? nullptr : std::get_if<XPathNodeSet>(&a[0]);
             return set ? double(set->size()) : 0.0;
         }},
        {"not", [](E&, const Args& a) -> XPathValue { return !a.empty() && !truth(a[0]); }},
        {"true", [](E&, const Args&) -> XPathValue { return true; }},
        {"false", [](E&, const Args&) -> XPathValue { return false; }},
        {"string", [](E& e, const Args& a) -> XPathValue { return e.argText(a, 0); }},
        {"number", [](E& e, const Args& a) -> XPathValue { return textNumber(e.argText(a, 0)); }},
        {"string-length", [](E& e, const Args& a) -> XPathValue { return double(e.argText(a, 0).size()); }},
        {"contains",
         [](E& e, const Args& a) -> XPathValue {
             return e.argText(a, 0).find(e.argText(a, 1)) != std::string::npos;
         }},
        {"starts-with",
         [](E& e, const Args& a) -> XPathValue { return e.argText(a, 0).starts_with(e.argText(a, 1)); }},
        {"normalize-space", [](E& e, const Args& a) -> XPathValue { return normalizeSpace(e.argText(a, 0)); }},
    };
    return table;
}

}  // namespace

XPathNodeSet evaluateXPath(const XmlNode& root, const XmlNode& context, std::string_view path, std::size_t* work)
{
    const std::string_view trimmed = trim(path);
    if (trimmed.empty())
        return {};
    XPathEvaluator evaluator(trimmed, root, context);
    // Writes the total from its destructor, so `work` is set on a normal return and while an
    // exception passes through. It is declared after the evaluator and so destroyed before it,
    // while the count can still be read.
    struct Report {
        ~Report()
        {
            if (work)
                *work = evaluator.work();
        }
        std::size_t* work;
        const XPathEvaluator& evaluator;
    } report{work, evaluator};
    return evaluator.run();
}

std::optional<std::string> xpathText(std::string_view xml, std::string_view path)
{
    // Tested before parsing, so an empty path does not cost a parse of the whole document.
    if (trim(path).empty())
        return std::nullopt;
    const auto root = parseXmlTree(xml);
    if (!root)
        return std::nullopt;
    try {
        // The document node is root and context at once, so "a/b" and "/a/b" select the same items
        // here.
        const XPathNodeSet set = evaluateXPath(*root, *root, path);
        if (set.empty())
            return std::nullopt;
        // The items point into the tree owned by this call, so the text is taken out before the
        // tree goes.
        return itemString(set.front());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> xmlText(std::string_view path) { return xpathText(stateXml(), path); }

}  // namespace kvn::net
