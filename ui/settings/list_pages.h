#pragma once
// What the Shortcuts, Activators and Scripting pages share: their table
// beside the Move Up and Move Down column, their rows of push buttons, and
// the list edits they make by a record's id (clone after the source, swap
// with the next shown row). GUI thread; the edits are pure.
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

class QHBoxLayout;
class QString;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace kvn {

class Store;

// How long the pages' toasts stay.
constexpr int kListToastMs = 2500;

// A row taking the page's spare height: a table made by makeTable with
// `headers`, stretched, and the move buttons at its right.
QTableWidget* addListTable(QVBoxLayout* page, const QStringList& headers, QPushButton*& up, QPushButton*& down);
// "<number> <title>" of the input a reference finds, else the reference;
// empty for none.
QString inputDisplayText(const Store& store, const std::string& reference);
// A push button reading `text`, appended to `row`.
QPushButton* addPushButton(QHBoxLayout* row, const char* text);

template <class Record>
int indexOfId(const std::vector<Record>& list, const std::string& id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&id](const Record& r) { return r.id == id; });
    return it == list.end() ? -1 : int(it - list.begin());
}

// A copy of the record `source` under `copy`, right after it; nothing when
// no record has that id.
template <class Record>
void cloneAfter(std::vector<Record>& list, const std::string& source, const std::string& copy)
{
    const int at = indexOfId(list, source);
    if (at < 0)
        return;
    Record twin = list[std::size_t(at)];
    twin.id = copy;
    list.insert(list.begin() + at + 1, twin);
}

// The record `current` swapped with the one `direction` shown rows away
// (`shown`: the ids in row order); the hidden ones between keep their place.
template <class Record>
void swapWithShown(std::vector<Record>& list, const std::vector<std::string>& shown, const std::string& current,
                   int direction)
{
    const auto at = std::find(shown.begin(), shown.end(), current);
    if (at == shown.end())
        return;
    const int row = int(at - shown.begin()) + direction;
    if (row < 0 || row >= int(shown.size()))
        return;
    const int from = indexOfId(list, current);
    const int to = indexOfId(list, shown[std::size_t(row)]);
    if (from >= 0 && to >= 0)
        std::swap(list[std::size_t(from)], list[std::size_t(to)]);
}

}  // namespace kvn
