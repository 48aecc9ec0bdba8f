// The text side of CSV files: rows and fields, and the separator a file
// uses. Pure functions of the text, apart so that they are read (and
// fuzzed) without the rundown.
#include "production/showctl/rundown_csv.h"

#include <algorithm>
#include <string>

namespace kvn::showctl {

// Reads one character at a time. `quoted` is true inside quotes, where separators and line ends
// are plain text; `content` tells a row from a blank line. With a comma, the line a,"b ""x"""
// gives the two fields a and b "x". A quote left open runs to the end of the text and still yields
// its row.
std::vector<std::vector<std::string>> parseCsv(std::string_view text, char separator)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool content = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // Two quotes inside a quoted field stand for one; the second is skipped so that it
                // doesn't close the field.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            content = true;
        } else if (c == separator) {
            row.push_back(std::move(field));
            // A moved-from string has no specified value, so it is cleared before the next field.
            field.clear();
            // Makes a line holding just a separator a row of two empty fields.
            content = true;
        } else if (c == '\r') {
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            if (content)
                rows.push_back(std::move(row));
            row.clear();
            content = false;
        } else {
            field += c;
            content = true;
        }
    }
    // The last row may lack a line end. After a final newline `content` is false, so no extra row
    // appears.
    if (content) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string csvField(std::string_view text, char separator)
{
    // Spaces at either end are quoted too, though parseCsv would keep them without quotes.
    const bool quote = text.find_first_of(std::string{separator, '"', '\n', '\r'}) != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

// Counts in the first line only, or in the whole text if it has no newline. A tie with commas goes
// to the comma, one between semicolons and tabs to the semicolon: "a;b,c" gives a comma.
char guessSeparator(std::string_view text)
{
    const std::string_view first = text.substr(0, text.find('\n'));
    const auto commas = std::count(first.begin(), first.end(), ',');
    const auto semicolons = std::count(first.begin(), first.end(), ';');
    const auto tabs = std::count(first.begin(), first.end(), '\t');
    if (semicolons > commas && semicolons >= tabs)
        return ';';
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return ',';
}

}  // namespace kvn::showctl
