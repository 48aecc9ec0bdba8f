#include "ui/palette/fuzzy_match.h"

#include <algorithm>
#include <set>

namespace kvn {
namespace {

constexpr int kMaxText = 160;
constexpr int kImpossible = -1000000;
constexpr int kNoMatchAtOrBelow = -500000;
constexpr int kRunBonus = 12;
constexpr int kSkipCost = 2;
constexpr int kMaxLeadPenalty = 12;

bool separator(QChar c)
{
    static const QString kSeparators = QStringLiteral("_(),-./:\u203A");
    return c.isSpace() || kSeparators.contains(c);
}

// How much a match at j is worth for where it falls in the text's words.
int boundaryBonus(const QString& text, int j)
{
    if (j == 0)
        return 10;
    const QChar prev = text[j - 1];
    const QChar cur = text[j];
    if (separator(prev))
        return 9;
    if (prev.isLower() && cur.isUpper())
        return 8;
    if (prev.isLetter() && cur.isDigit())
        return 6;
    if (prev.isDigit() && cur.isLetter())
        return 4;
    return 0;
}

// Character by character, so that positions stay those of the text.
QString lowered(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = c.toLower();
    return out;
}

bool subsequence(const QString& query, const QString& text)
{
    int at = 0;
    for (const QChar c : text)
        if (at < query.size() && c == query[at])
            ++at;
    return at == query.size();
}

}  // namespace

FuzzyMatch fuzzyMatch(const QString& query, const QString& candidate)
{
    const QString text = candidate.left(kMaxText);
    const int n = int(query.size());
    const int m = int(text.size());
    if (n == 0)
        return {.matched = true, .score = 0, .positions = {}};
    if (n > m)
        return {};
    const QString q = lowered(query);
    const QString t = lowered(text);
    if (!subsequence(q, t))
        return {};

    std::vector<int> bonus(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j)
        bonus[std::size_t(j)] = boundaryBonus(text, j);
    const auto at = [m](int i, int j) { return std::size_t(i) * std::size_t(m) + std::size_t(j); };
    // M: query character i at j; D: characters 0..i placed up to j; B: where
    // i - 1 sits in M's placement; P: where i sits in D's.
    std::vector<int> M(std::size_t(n) * std::size_t(m), kImpossible);
    std::vector<int> D(M.size(), kImpossible);
    std::vector<int> B(M.size(), -1);
    std::vector<int> P(M.size(), -1);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            if (q[i] == t[j] && j >= i) {
                const int s = 16 + (query[i] == text[j] ? 1 : 0) + bonus[std::size_t(j)];
                if (i == 0) {
                    M[at(i, j)] = s - std::min(j, kMaxLeadPenalty);
                } else if (j >= 1) {
                    const int mp = M[at(i - 1, j - 1)];
                    const int dp = D[at(i - 1, j - 1)];
                    if (mp > kImpossible && mp + kRunBonus >= dp) {
                        M[at(i, j)] = mp + kRunBonus + s;
                        B[at(i, j)] = j - 1;
                    } else if (dp > kImpossible) {
                        M[at(i, j)] = dp + s;
                        B[at(i, j)] = P[at(i - 1, j - 1)];
                    }
                }
            }
            const int here = M[at(i, j)];
            const int carried = j == 0 ? kImpossible : D[at(i, j - 1)] - kSkipCost;
            if (j == 0 || here >= carried) {
                D[at(i, j)] = here;
                P[at(i, j)] = here > kImpossible ? j : -1;
            } else {
                D[at(i, j)] = carried;
                P[at(i, j)] = P[at(i, j - 1)];
            }
        }
    }
    int best = kImpossible;
    int bestJ = -1;
    for (int j = 0; j < m; ++j)
        if (M[at(n - 1, j)] > best) {
            best = M[at(n - 1, j)];
            bestJ = j;
        }
    if (bestJ < 0 || best <= kNoMatchAtOrBelow)
        return {};
    std::vector<int> positions(static_cast<std::size_t>(n));
    int j = bestJ;
    positions[std::size_t(n - 1)] = j;
    for (int i = n - 1; i >= 1; --i) {
        j = B[at(i, j)];
        if (j < 0)
            return {};
        positions[std::size_t(i - 1)] = j;
    }
    double score = best;
    if (t == q)
        score += 120;
    else if (t.startsWith(q))
        score += 40;
    score -= 0.15 * m;
    return {.matched = true, .score = score, .positions = std::move(positions)};
}

FuzzyMatch fuzzyMatchAll(const QStringList& terms, const QString& text)
{
    FuzzyMatch all{.matched = true, .score = 0, .positions = {}};
    std::set<int> positions;
    for (const QString& term : terms) {
        FuzzyMatch one = fuzzyMatch(term, text);
        if (!one.matched)
            return {};
        all.score += one.score;
        positions.insert(one.positions.begin(), one.positions.end());
    }
    all.positions.assign(positions.begin(), positions.end());
    return all;
}

QStringList splitQuery(const QString& typed)
{
    QStringList terms;
    QString term;
    bool quoted = false;
    bool quoteSeen = false;
    for (const QChar c : typed) {
        if (c == QLatin1Char('"')) {
            quoteSeen = true;
            quoted = !quoted;
        } else if (quoted || !c.isSpace()) {
            term += c;
        } else {
            if (!term.isEmpty() || quoteSeen)
                terms << term;
            term.clear();
            quoteSeen = false;
        }
    }
    if (!term.isEmpty() || quoteSeen)
        terms << term;
    return terms;
}

}  // namespace kvn
