#pragma once
// The command palette's matcher: whether every typed term occurs in a text
// as an ordered, case-insensitive subsequence, scored so that word starts,
// runs and early matches rank higher, with the matched positions for
// highlighting. Pure functions; only the first 160 characters of a text
// take part.
#include <QString>
#include <QStringList>

#include <vector>

namespace kvn {

struct FuzzyMatch {
    bool matched = false;
    double score = 0;            // higher is better; 0 when not matched
    std::vector<int> positions;  // indices into the text, ascending
};

// One term against one text (an empty term matches with score 0).
FuzzyMatch fuzzyMatch(const QString& query, const QString& text);
// Every term must match: the scores add up, the positions are their union.
FuzzyMatch fuzzyMatchAll(const QStringList& terms, const QString& text);
// White space separates terms; double quotes group blanks into one term
// ("" alone is one empty term).
QStringList splitQuery(const QString& typed);

}  // namespace kvn
