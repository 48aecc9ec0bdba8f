// The Title Editor's field edits: choosing the shown field, values with Live
// and the draft, visibility, pictures, colours, font size, the template
// switch, and the pure rules behind them.
#include "titles/editor/title_fields.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/draw_ctx.h"
#include "titles/editor/title_editor.h"
#include "titles/text_style.h"
#include "titles/title_files.h"
#include "titles/title_services.h"
#include "titles/tool_widgets.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kvn {
// Edits here end in a store patch that finds the input again by key, and the window then follows
// through the store's change signal. Field values are the exception when Live is off: they gather
// in the draft under the field name until applyDraft writes them together. Visibility, text
// colour, font size and the template skip the draft and are stored at once. Field pointers lead
// into the store, so what is needed from them is read before a patch.
void updGt(Store& store, const std::string& key, const std::function<void(TitleState&, InputState&)>& edit)
{
    store.patch(
        [&](ProductionState&) {
            InputState* input = store.inputByKey(key);
            if (input && input->gt)
                edit(*input->gt, *input);
        },
        true);
}

// The field is searched inside the patch, on the state being changed. An unknown name still runs
// the patch, only without an edit.
void updField(Store& store, const std::string& key, const std::string& name,
              const std::function<void(TitleField&)>& edit)
{
    updGt(store, key, [&](TitleState& gt, InputState&) {
        const auto it = std::find_if(gt.fields.begin(), gt.fields.end(),
                                     [&](const TitleField& f) { return f.name == name; });
        if (it != gt.fields.end())
            edit(*it);
    });
}

// Each value comes from the field if set, else from the template, else from a built-in fallback.
// With no font on either side the family is "Segoe UI"; a template weight of 700 becomes the text
// "700". Underline, strikethrough and line spacing have no template default.
FontValue effectiveFont(const TitleField& field, const TitleTextDefaults& d)
{
    FontValue v;
    v.family = field.font ? *field.font : !d.font.empty() ? d.font : std::string("Segoe UI");
    v.weight = field.fontWeight ? *field.fontWeight : std::to_string(d.weight);
    v.style = field.fontStyle ? *field.fontStyle : d.italic ? std::string("Italic") : std::string("Normal");
    v.underline = field.underline.value_or(false);
    v.strikethrough = field.strikethrough.value_or(false);
    v.size = field.fontSize ? *field.fontSize : d.size;
    v.lineSpacing = field.lineSpacing.value_or(1.0);
    return v;
}

// A colour set on the field wins even if it is unreadable: the result is then white, not the
// template's colour.
QColor effectiveColour(const TitleField& field, const TitleTextDefaults& defaults)
{
    const std::string text = field.colour ? *field.colour : defaults.colour;
    return titles::parseColour(text, Qt::white);
}

// Everything but underline and strikethrough is written out in full, so afterwards the template's
// defaults for those values no longer show through.
void applyFontValue(const FontValue& value, TitleField& field)
{
    field.font = value.family;
    field.fontWeight = value.weight;
    field.fontStyle = value.style;
    field.underline = value.underline ? std::optional<bool>(true) : std::nullopt;
    field.strikethrough = value.strikethrough ? std::optional<bool>(true) : std::nullopt;
    field.fontSize = value.size;
    field.lineSpacing = value.lineSpacing;
}

// Steps by a tenth, rounded, but by at least 1 so that small sizes still move. 48 goes up to 53
// and down to 44; 4 times 1.1 rounds back to 4, so the other branch gives 5. The clamp holds 4 at
// 4 on the way down.
double bumpedSize(double size, int step)
{
    const double n = step <= 0 ? std::min(std::round(size / 1.1), size - 1) : std::max(std::round(size * 1.1), size + 1);
    return std::clamp(n, 4.0, 1000.0);
}

// Only the form is made uniform and the digits are not checked; an empty box gives "#".
std::string normalColourText(const QString& typed)
{
    QString text = typed.trimmed().toUpper();
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    return text.toStdString();
}

std::string matchColumn(const std::vector<std::string>& columns, const std::string& fieldName, int position)
{
    // Compiled once and anchored at the end, so "Headline.Text" becomes "Headline" while
    // "Text.Line1" stays whole.
    static const QRegularExpression suffix(QStringLiteral("\\.(Text|Source|Fill\\.Color)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString whole = QString::fromStdString(fieldName);
    const QString stripped = QString(whole).remove(suffix);
    // All columns are tried with the shortened name before the whole name gets a turn.
    // "Headline.Text" with columns "Id" and "headline" gives "headline", spelled as the column has
    // it.
    for (const QString& wanted : {stripped, whole})
        for (const std::string& c : columns)
            if (QString::fromStdString(c).compare(wanted, Qt::CaseInsensitive) == 0)
                return c;
    // A negative or too large position is allowed and falls through to the first column.
    if (position >= 0 && position < int(columns.size()))
        return columns[std::size_t(position)];
    return columns.empty() ? std::string() : columns.front();
}

// ---- The editor's fields

TitleTextDefaults TitleEditor::textDefaults(const std::string& fieldName) const
{
    const std::string id = currentTemplateId();
    titles::TplPtr tpl = titles::findTemplate(id);
    // A title file saved again is a new template record: its defaults are read again.
    if (id != defaultsId_ || tpl != defaultsOf_ || !defaultsRead_) {
        defaults_ = titleFieldDefaults(id);
        defaultsId_ = id;
        // Holding the record keeps it alive, so a newer record cannot get the same address and
        // pass for the old one in the comparison.
        defaultsOf_ = std::move(tpl);
        // Needed for an empty id without a template record: both equal the initial members, so the
        // comparisons alone would not cause a first read.
        defaultsRead_ = true;
    }
    const auto it = defaults_.find(fieldName);
    return it == defaults_.end() ? TitleTextDefaults{} : it->second;
}

const TitleState* TitleEditor::state() const
{
    const InputState* input = store.inputByKey(inputKey);
    // Null covers both a removed input and one that has no title state.
    return input && input->gt ? &*input->gt : nullptr;
}

std::vector<const TitleField*> TitleEditor::groupFields(const QString& wanted) const
{
    std::vector<const TitleField*> out;
    if (const TitleState* gt = state())
        for (const TitleField& f : gt->fields)
            if (QString::fromStdString(f.type) == wanted)
                out.push_back(&f);
    return out;
}

namespace {

// A remembered name may be missing from the present fields. The first field then takes its place,
// so null means the group is empty.
const TitleField* chosen(const std::vector<const TitleField*>& fields, const std::map<QString, std::string>& selection,
                         const QString& group)
{
    if (fields.empty())
        return nullptr;
    if (const auto it = selection.find(group); it != selection.end())
        for (const TitleField* f : fields)
            if (f->name == it->second)
                return f;
    return fields.front();
}

}  // namespace

const TitleField* TitleEditor::currentField() const { return chosen(groupFields(group), selection, group); }

// Lets the font and colour tools act on the last chosen text field while another group is shown.
const TitleField* TitleEditor::textField() const
{
    const QString text = QStringLiteral("Text");
    return group == text ? currentField() : chosen(groupFields(text), selection, text);
}

std::string TitleEditor::displayValue(const TitleField& field) const
{
    // The draft counts only with Live off; with Live on the stored value is shown even if the
    // draft has an entry.
    if (!live)
        if (const auto it = draft.find(field.name); it != draft.end())
            return it->second;
    return field.value;
}

void TitleEditor::selectField(const std::string& name)
{
    // Remembered per group, so coming back to a group shows the same field again.
    selection[group] = name;
    refresh();
}

void TitleEditor::setValue(const std::string& name, const std::string& value)
{
    // The patch brings the refresh with it through the store's signal. The draft path changes
    // nothing in the store and must refresh by itself.
    if (live) {
        updField(store, inputKey, name, [&](TitleField& f) { f.value = value; });
        return;
    }
    draft[name] = value;
    refresh();
}

void TitleEditor::applyDraft()
{
    // The draft is emptied before the patch, so a refresh set off by the patch shows stored values
    // and no pending ones. The clear() is there because a moved-from map has no guaranteed
    // content.
    const std::map<std::string, std::string> pending = std::move(draft);
    draft.clear();
    if (!pending.empty())
        updGt(store, inputKey, [&](TitleState& gt, InputState&) {
            // All pending values go in as one patch. Names the title no longer has are dropped.
            for (TitleField& f : gt.fields)
                if (const auto it = pending.find(f.name); it != pending.end())
                    f.value = it->second;
        });
    refresh();
}

// Does not refresh, so the controls keep the dropped values until the next refresh().
void TitleEditor::discardDraft() { draft.clear(); }

void TitleEditor::setFieldVisible(const std::string& name, bool visible)
{
    updField(store, inputKey, name, [visible](TitleField& f) { f.visible = visible; });
}

void TitleEditor::commitImagePath()
{
    const TitleField* field = currentField();
    if (!field)
        return;
    const std::string typed = pathEdit->text().toStdString();
    // Compared with the displayed value, so leaving the box without a change makes no patch and no
    // draft entry.
    if (typed != displayValue(*field))
        setValue(field->name, typed);
}

void TitleEditor::browseImage()
{
    const QString start = pathEdit->text().isEmpty() ? QString() : QFileInfo(pathEdit->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open"), start,
        QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tif *.tiff *.tga *.svg);;All files (*)"));
    if (file.isEmpty())
        return;
    // The field is looked up after the dialog, not before: the store can change while the dialog
    // is open, which would leave an earlier pointer invalid.
    if (const TitleField* field = currentField())
        setValue(field->name, file.toStdString());
}

void TitleEditor::commitColourText()
{
    const TitleField* field = currentField();
    if (!field)
        return;
    const std::string text = normalColourText(colourEdit->text());
    // The normalised text is compared, so typing "ff8800" over a stored "#FF8800" writes nothing.
    if (text != displayValue(*field))
        setValue(field->name, text);
}

void TitleEditor::setTextColour(const QColor& colour)
{
    // Sets the colour of the text field's style, not its value.
    if (const TitleField* field = textField())
        updField(store, inputKey, field->name,
                 [text = colourText(colour).toStdString()](TitleField& f) { f.colour = text; });
}

void TitleEditor::bumpSize(int step)
{
    const TitleField* field = textField();
    if (!field)
        return;
    // Steps from the size in effect: a field without its own size and a template default of 48
    // gets 53 stored as its own.
    const double next = bumpedSize(effectiveFont(*field, textDefaults(field->name)).size, step);
    updField(store, inputKey, field->name, [next](TitleField& f) { f.fontSize = next; });
}

void TitleEditor::switchTemplate(const std::string& id)
{
    const TitleState* gt = state();
    if (!gt || titles::templateId(id) == gt->templateId)
        return;
    // Read before the patch, since adopting the template changes the title state that gt points
    // to.
    const std::string oldName = titles::templateName(gt->templateId);
    const std::string newName = titles::templateName(id);
    updGt(store, inputKey, [&](TitleState& title, InputState& input) {
        titles::adoptTemplate(title, id);
        // The input is renamed only while it still bears the old template's name, so a title the
        // user typed is kept.
        if (input.title == oldName && !newName.empty())
            input.title = newName;
    });
    // Choices and pending values belong to the old template's fields. A leftover draft entry could
    // otherwise land in a field of the same name in the new one.
    selection.clear();
    draft.clear();
    fieldSignature.clear();
    refresh();
}

}  // namespace kvn
