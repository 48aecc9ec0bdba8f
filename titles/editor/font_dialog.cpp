// The Font dialog, the text colour dialog and the weight names of the
// Title Editor.
#include "titles/editor/font_dialog.h"

#include "model/input_state.h"
#include "titles/editor/editor_look.h"
#include "titles/editor/title_editor.h"
#include "titles/option_tables.h"
#include "titles/text_style.h"
#include "titles/tool_widgets.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace kvn {
namespace {

// One decimal, zero included: 1 gives "1.0" and 1.2 gives "1.2". The rows of the spacing list and
// the text looked up in it both come from here, so they can match as text.
QString spacingText(double v) { return QString::number(v, 'f', 1); }

QListWidget* list(QWidget* parent, const QStringList& items)
{
    // The parent owns the list. No row is current until the caller selects one.
    auto* l = new QListWidget(parent);
    l->addItems(items);
    return l;
}

// A list of numbers and the entry beside it, both setting `value`: a picked
// row shows in the entry; a typed number above 0 selects its row, if any.
void pairNumberControls(QDialog& dialog, QListWidget* list, QLineEdit* edit, double& value, QString (*write)(double))
{
    // `value` is held by reference, so it must outlive the dialog's connections. An empty text
    // means that no row is current and leaves the number as it was. The entry's signals are
    // blocked so that showing the picked row is not reported as a change of the entry.
    QObject::connect(list, &QListWidget::currentTextChanged, &dialog, [edit, &value](const QString& text) {
        if (text.isEmpty())
            return;
        value = text.toDouble();
        const QSignalBlocker block(edit);
        edit->setText(text);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, &dialog, [list, edit, &value, write] {
        const double x = edit->text().toDouble();
        if (x > 0) {
            value = x;
            titles::selectListEntry(list, write(x));
        }
    });
}

}  // namespace

// Compares as text against the table's numbers first, then tries the two keywords. A weight that
// matches neither is returned unchanged, so the caller gets an empty result only for an empty
// weight or an empty table name.
QString weightName(const QString& weight)
{
    for (const auto& [name, number] : titles::fontWeights)
        if (weight == QString::number(number))
            return QString::fromStdString(name);
    if (weight == QLatin1String("bold"))
        return QStringLiteral("Bold");
    if (weight == QLatin1String("normal"))
        return QStringLiteral("Regular");
    return weight;
}

// The size comes from the caller and not from value.size, so a sample can keep a fixed height. A
// weight that cannot be resolved falls back to 400, and the clamp keeps the number in the range
// QFont accepts. Styles other than "Italic" and "Oblique" are drawn upright.
QFont sampleFont(const FontValue& value, int pixelSize)
{
    QFont font;
    font.setFamilies({QString::fromStdString(value.family), QStringLiteral("Segoe UI"), QStringLiteral("Helvetica Neue"),
                      QStringLiteral("Arial")});
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(std::clamp(titles::fontWeight(value.weight, 400), 1, 1000)));
    font.setStyle(value.style == "Italic" ? QFont::StyleItalic
                  : value.style == "Oblique" ? QFont::StyleOblique
                                             : QFont::StyleNormal);
    font.setUnderline(value.underline);
    font.setStrikeOut(value.strikethrough);
    return font;
}

FontNameDelegate::~FontNameDelegate() = default;

// A constant answer: the list need not load and measure every installed face to lay out its rows.
QSize FontNameDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {120, 22}; }

// The base call comes first because it fills the option from the model, including a font if the
// index supplies one; called last, it could replace the face set here.
void FontNameDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    QFont face(index.data(Qt::DisplayRole).toString());
    face.setPixelSize(14);
    option->font = face;
}

// The controls edit a working copy, and the caller's `value` is written only after "OK". "Apply"
// hands out the working copy and keeps the dialog open; a later "Cancel" returns false and does
// not take back what was applied. `apply` may be empty, which is tested before each call.
bool fontDialog(QWidget* parent, FontValue& value, const std::function<void(const FontValue&)>& apply)
{
    // Declared before the dialog, so it is destroyed after it: the handlers below hold references
    // to this copy and its members.
    FontValue w = value;
    Window dialog(QStringLiteral("Font"), 640, 470, parent, false);
    QWidget* body = dialog.body;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    // Adds a holder of fixed width to the row and returns its layout. Widgets created with `body`
    // as parent move to the holder when they are added to that layout.
    auto column = [&](int width) {
        auto* holder = new QWidget(body);
        holder->setFixedWidth(width);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(4);
        columns->addWidget(holder);
        return box;
    };
    QVBoxLayout* familyBox = column(240);
    familyBox->addWidget(new QLabel(QStringLiteral("Font"), body));
    auto* familyEdit = new QLineEdit(QString::fromStdString(w.family), body);
    familyEdit->setObjectName(QStringLiteral("fontFamily"));
    familyBox->addWidget(familyEdit);
    QStringList families = QFontDatabase::families();
    // A family that is not installed gets a row of its own at the top, so the current value can
    // still be shown as selected.
    if (!families.contains(QString::fromStdString(w.family), Qt::CaseSensitive))
        families.prepend(QString::fromStdString(w.family));
    QListWidget* familyList = list(body, families);
    familyList->setUniformItemSizes(true);
    // setItemDelegate() does not take ownership; the list owns the delegate because it is passed
    // as the parent.
    familyList->setItemDelegate(new FontNameDelegate(familyList));
    familyBox->addWidget(familyList, 1);

    QVBoxLayout* weightBox = column(150);
    weightBox->addWidget(new QLabel(QStringLiteral("Font Weight"), body));
    auto* weightList = new QListWidget(body);
    weightList->setFixedHeight(150);
    for (const auto& [name, number] : titles::fontWeights) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), weightList);
        // The row shows the name but carries the number as text, and it is this number that goes
        // into w.weight: "700", not "Bold".
        item->setData(Qt::UserRole, QString::number(number));
        QFont f = item->font();
        f.setWeight(QFont::Weight(std::clamp(number, 1, 1000)));
        item->setFont(f);
    }
    weightBox->addWidget(weightList);
    weightBox->addWidget(new QLabel(QStringLiteral("Font Style"), body));
    auto* styleList = new QListWidget(body);
    styleList->setFixedHeight(62);
    for (const std::string& s : titles::fontStyles) {
        auto* item = new QListWidgetItem(QString::fromStdString(s), styleList);
        QFont f = item->font();
        // Each style but "Normal" is previewed in italics, since setItalic() does not tell
        // "Italic" from "Oblique".
        f.setItalic(s != "Normal");
        item->setFont(f);
    }
    weightBox->addWidget(styleList);
    auto* underline = new QCheckBox(QStringLiteral("Underline"), body);
    underline->setChecked(w.underline);
    auto* strike = new QCheckBox(QStringLiteral("Strikethrough"), body);
    strike->setChecked(w.strikethrough);
    weightBox->addWidget(underline);
    weightBox->addWidget(strike);
    weightBox->addStretch(1);

    QVBoxLayout* sizeBox = column(90);
    sizeBox->addWidget(new QLabel(QStringLiteral("Size"), body));
    auto* sizeEdit = new QLineEdit(titles::sizeText(w.size), body);
    sizeEdit->setObjectName(QStringLiteral("fontSize"));
    sizeEdit->setValidator(new QDoubleValidator(1, 1000, 1, sizeEdit));
    sizeBox->addWidget(sizeEdit);
    QStringList sizes;
    for (int s : titles::fontSizes)
        sizes << QString::number(s);
    QListWidget* sizeList = list(body, sizes);
    sizeList->setFixedHeight(120);
    sizeBox->addWidget(sizeList);
    sizeBox->addWidget(new QLabel(QStringLiteral("Line Spacing"), body));
    auto* spacingEdit = new QLineEdit(spacingText(w.lineSpacing), body);
    spacingEdit->setValidator(new QDoubleValidator(0.1, 5, 2, spacingEdit));
    sizeBox->addWidget(spacingEdit);
    QStringList spacings;
    // Rows "0.1" to "2.0". Dividing a whole counter avoids the error that adding 0.1 repeatedly
    // would build up: 12 gives 1.2. The entry accepts up to 5, so a spacing such as 3.5 has no
    // row.
    for (int i = 1; i <= 20; ++i)
        spacings << spacingText(i / 10.0);
    QListWidget* spacingList = list(body, spacings);
    sizeBox->addWidget(spacingList, 1);
    columns->addStretch(1);
    dialog.bodyLayout->addLayout(columns, 1);

    auto* sample = new QLabel(QStringLiteral("AaBbYyZz 0123"), body);
    sample->setAlignment(Qt::AlignCenter);
    sample->setFixedHeight(56);
    sample->setStyleSheet(QStringLiteral("background:#FFFFFF;color:#000000;border:1px solid #7A7A7A;"));
    dialog.bodyLayout->addWidget(sample);
    // Always 30 pixels, so family, weight, style and the two line options show in the sample,
    // while size and line spacing do not.
    auto showSample = [&] { sample->setFont(sampleFont(w, 30)); };
    auto sync = [&] {
        titles::selectListEntry(familyList, QString::fromStdString(w.family));
        titles::selectListEntry(weightList, QString::fromStdString(w.weight));
        titles::selectListEntry(styleList, QString::fromStdString(w.style));
        titles::selectListEntry(sizeList, titles::sizeText(w.size));
        titles::selectListEntry(spacingList, spacingText(w.lineSpacing));
        showSample();
    };
    // Runs before the handlers are connected, so selecting the initial rows cannot write anything
    // back into `w`.
    sync();

    // A picked row goes into the working copy and the entry. setText() does not emit textEdited,
    // so this does not start the type-ahead below.
    QObject::connect(familyList, &QListWidget::currentTextChanged, &dialog, [&](const QString& text) {
        if (text.isEmpty())
            return;
        w.family = text.toStdString();
        const QSignalBlocker block(familyEdit);
        familyEdit->setText(text);
        showSample();
    });
    // Type-ahead: the first row starting with the typed text, ignoring case, becomes current. The
    // list's signals are blocked, as its handler would otherwise replace the half-typed text with
    // the full name; w.family is therefore set here directly. Without a match the family stays as
    // it was.
    QObject::connect(familyEdit, &QLineEdit::textEdited, &dialog, [&](const QString& typed) {
        for (int i = 0; i < familyList->count(); ++i) {
            QListWidgetItem* item = familyList->item(i);
            if (!item->text().startsWith(typed, Qt::CaseInsensitive))
                continue;
            const QSignalBlocker block(familyList);
            familyList->setCurrentItem(item);
            familyList->scrollToItem(item, QAbstractItemView::PositionAtTop);
            w.family = item->text().toStdString();
            break;
        }
        showSample();
    });
    // The finished name takes the spelling of a row equal to it apart from case, so "arial"
    // becomes "Arial" if that row exists. A name without such a row is kept as typed, in place of
    // the one type-ahead had chosen. An entry of blanks changes nothing.
    QObject::connect(familyEdit, &QLineEdit::editingFinished, &dialog, [&] {
        const QString typed = familyEdit->text().trimmed();
        if (typed.isEmpty())
            return;
        w.family = typed.toStdString();
        for (int i = 0; i < familyList->count(); ++i)
            if (familyList->item(i)->text().compare(typed, Qt::CaseInsensitive) == 0) {
                w.family = familyList->item(i)->text().toStdString();
                break;
            }
        sync();
    });
    // A null item means that no row is current; the weight then stays.
    QObject::connect(weightList, &QListWidget::currentItemChanged, &dialog, [&](QListWidgetItem* item) {
        if (!item)
            return;
        w.weight = item->data(Qt::UserRole).toString().toStdString();
        showSample();
    });
    QObject::connect(styleList, &QListWidget::currentTextChanged, &dialog, [&](const QString& text) {
        if (text.isEmpty())
            return;
        w.style = text.toStdString();
        showSample();
    });
    QObject::connect(underline, &QCheckBox::toggled, &dialog, [&](bool on) {
        w.underline = on;
        showSample();
    });
    QObject::connect(strike, &QCheckBox::toggled, &dialog, [&](bool on) {
        w.strikethrough = on;
        showSample();
    });
    pairNumberControls(dialog, sizeList, sizeEdit, w.size, &titles::sizeText);
    pairNumberControls(dialog, spacingList, spacingEdit, w.lineSpacing, &spacingText);
    // Reads the two number entries directly, so a number still being typed counts even if
    // editingFinished has not been emitted for it. Empty, unreadable or non-positive text keeps
    // the previous number.
    auto takeEntries = [&] {
        if (const double x = sizeEdit->text().toDouble(); x > 0)
            w.size = x;
        if (const double x = spacingEdit->text().toDouble(); x > 0)
            w.lineSpacing = x;
    };
    QPushButton* applyButton = dialog.addButton(QStringLiteral("Apply"), false, true);
    QObject::connect(applyButton, &QPushButton::clicked, &dialog, [&] {
        takeEntries();
        if (apply)
            apply(w);
    });
    QPushButton* ok = dialog.addButton(QStringLiteral("OK"), true, false);
    // Taken at "OK": closing moves the focus, and a list gaining it with no
    // current row makes its first row current, which would change the value.
    std::optional<FontValue> accepted;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        takeEntries();
        accepted = w;
        dialog.accept();
    });
    QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // `accepted` is set by "OK" alone, so a dialog accepted in another way also returns false and
    // leaves `value` untouched.
    if (dialog.exec() != QDialog::Accepted || !accepted)
        return false;
    value = *accepted;
    if (apply)
        apply(value);
    return true;
}

// The name, the key and the store reference are taken before the dialog opens. It runs its own
// event loop, during which the field pointer may stop being valid, so the callback finds the field
// again by key and name. The result of fontDialog() is not needed: the callback does the writing,
// at "Apply" and at "OK".
void TitleEditor::fontDlg()
{
    const TitleField* field = textField();
    if (!field)
        return;
    FontValue value = effectiveFont(*field, textDefaults(field->name));
    const std::string name = field->name;
    Store& s = store;
    const std::string key = inputKey;
    fontDialog(this, value, [&s, key, name](const FontValue& v) {
        updField(s, key, name, [&v](TitleField& f) { applyFontValue(v, f); });
    });
}

// The name is copied first because the colour dialog runs an event loop while the field could
// change. Cancelling gives an invalid colour, and then nothing is written. The chosen colour is
// stored as text, made once and moved into the update function.
void TitleEditor::colourDlg()
{
    const TitleField* field = textField();
    if (!field)
        return;
    const QColor start = effectiveColour(*field, textDefaults(field->name));
    const std::string name = field->name;
    const QColor chosen =
        QColorDialog::getColor(start, this, QStringLiteral("Text Colour"), QColorDialog::ShowAlphaChannel);
    if (chosen.isValid())
        updField(store, inputKey, name, [text = colourText(chosen).toStdString()](TitleField& f) { f.colour = text; });
}

}  // namespace kvn
