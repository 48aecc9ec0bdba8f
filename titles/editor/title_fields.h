#pragma once
// The title fields as the Title Editor changes them: the two write helpers
// (each one structural store patch), a field's effective text style over
// its template's defaults, the font dialog's value and the column a field
// binds to by name. GUI thread.
#include <QColor>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct InputState;
struct TitleField;
struct TitleState;
struct TitleTextDefaults;

// The font and text style values that pass between a field and the font dialog.
struct FontValue {
    std::string family;
    std::string weight;  // normally a number text ("700")
    std::string style;   // "Normal", "Oblique" or "Italic"
    bool underline = false;
    bool strikethrough = false;
    double size = 48;
    double lineSpacing = 1;
};

// One structural patch running `edit` on the title state of the input with
// `key`; nothing changes when the input or its title state is missing.
void updGt(Store& store, const std::string& key, const std::function<void(TitleState&, InputState&)>& edit);
// updGt on the first field named `name` (byte-wise); nothing when none.
void updField(Store& store, const std::string& key, const std::string& name,
              const std::function<void(TitleField&)>& edit);

// The field's font over the defaults its template gives it.
FontValue effectiveFont(const TitleField& field, const TitleTextDefaults& defaults);
// Its text colour; white when the text cannot be read.
QColor effectiveColour(const TitleField& field, const TitleTextDefaults& defaults);
// Writes the font dialog's result; underline and strikethrough are stored only when on.
void applyFontValue(const FontValue& value, TitleField& field);
// The next font size one step smaller (step <= 0) or larger, within 4 to 1000.
double bumpedSize(double size, int step);
// "ff8800 " -> "#FF8800": trimmed, upper case, "#" in front.
std::string normalColourText(const QString& typed);

// The column a field binds to when no column is chosen: its name without
// ".Text", ".Source" or ".Fill.Color", then the whole name (both ignoring
// case), then the column at `position`, else the first; empty without columns.
std::string matchColumn(const std::vector<std::string>& columns, const std::string& fieldName, int position);

}  // namespace kvn
