// The scoreboard team editor of the settings tab and the Add Input page.
#include "production/presenter/score_team_editor.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace kvn::presenter {

namespace {

const QString kLogoFilter =
    QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.svg *.tif *.tiff);;All Files (*)");

// A programmatic setText is no user edit (textEdited stays quiet), so a
// refresh sends nothing back.
void showUnlessFocused(QLineEdit* edit, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    // The box being typed in is left alone, so a refresh caused by a keystroke does not move the
    // cursor or replace the text.
    if (!edit->hasFocus() && edit->text() != value)
        edit->setText(value);
}

}  // namespace

// HexRgb leaves out the alpha part, so a colour is stored as six upper-case digits, such as
// #F5B400.
QString storedColourText(const QColor& colour) { return colour.name(QColor::HexRgb).toUpper(); }

QIcon colourSwatch(const QString& colour)
{
    QPixmap pixmap(36, 14);
    const QColor fill(colour);
    // Text that QColor cannot read gives a black swatch instead of an undefined one.
    pixmap.fill(fill.isValid() ? fill : QColor(Qt::black));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    // The outline of a one-pixel pen reaches one pixel past the given size, so 35 x 13 just fits
    // the 36 x 14 pixmap.
    painter.drawRect(0, 0, 35, 13);
    // Painting must end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

// The button holds no colour itself: get is asked again at each click, so the dialog opens on the
// current value, and set receives the text of the chosen one.
QPushButton* makeColourButton(const QString& title, std::function<QString()> get,
                              std::function<void(const QString&)> set)
{
    auto* button = new QPushButton;
    button->setFixedSize(54, 24);
    button->setIconSize(QSize(36, 14));
    button->setIcon(colourSwatch(get()));
    QObject::connect(button, &QPushButton::clicked, button, [button, title, get, set] {
        const QColor chosen = QColorDialog::getColor(QColor(get()), button->window(), title);
        if (!chosen.isValid())
            return;  // cancelled
        const QString text = storedColourText(chosen);
        set(text);
        // The swatch is renewed here as well, so the button is right even if the caller runs no
        // refresh after set.
        button->setIcon(colourSwatch(text));
    });
    return button;
}

// Builds the box for one team around two functions. get delivers the current team, and edit
// receives a change that touches a single field, so the other fields keep what the record holds at
// that moment. The values in the changes are captured by copy and do not depend on the widgets.
TeamEditor teamEditor(const QString& title, std::function<Team()> get,
                      std::function<void(const TeamChange&)> edit)
{
    TeamEditor editor;
    editor.box = new QGroupBox(title);
    auto* grid = new QGridLayout(editor.box);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(2, 1);

    editor.nameEdit = new QLineEdit;
    grid->addWidget(new QLabel(QStringLiteral("Name")), 0, 0);
    grid->addWidget(editor.nameEdit, 0, 1, 1, 3);

    editor.shortNameEdit = new QLineEdit;
    editor.shortNameEdit->setMaxLength(5);
    editor.shortNameEdit->setFixedWidth(70);
    grid->addWidget(new QLabel(QStringLiteral("Short name")), 1, 0);
    grid->addWidget(editor.shortNameEdit, 1, 1);

    auto* colours = new QHBoxLayout;
    colours->setSpacing(6);
    editor.colourButton = makeColourButton(
        title + QStringLiteral(" Colour"), [get] { return QString::fromStdString(get().colour); },
        [edit](const QString& text) { edit([colour = text.toStdString()](Team& team) { team.colour = colour; }); });
    editor.textColourButton = makeColourButton(
        title + QStringLiteral(" Text Colour"), [get] { return QString::fromStdString(get().textColour); },
        [edit](const QString& text) {
            edit([colour = text.toStdString()](Team& team) { team.textColour = colour; });
        });
    colours->addWidget(editor.colourButton);
    colours->addWidget(new QLabel(QStringLiteral("Text")));
    colours->addWidget(editor.textColourButton);
    colours->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Colour")), 2, 0);
    grid->addLayout(colours, 2, 1, 1, 3);

    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(4);
    editor.logoEdit = new QLineEdit;
    editor.logoEdit->setPlaceholderText(QStringLiteral("None"));
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setFixedWidth(30);
    auto* clear = new QPushButton(QStringLiteral("X"));
    clear->setFixedWidth(26);
    clear->setToolTip(QStringLiteral("No logo"));
    logoRow->addWidget(editor.logoEdit, 1);
    logoRow->addWidget(browse);
    logoRow->addWidget(clear);
    grid->addWidget(new QLabel(QStringLiteral("Logo")), 3, 0);
    grid->addLayout(logoRow, 3, 1, 1, 3);

    // The handlers capture this pointer and not the editor, which is a local returned by value.
    QLineEdit* logo = editor.logoEdit;
    // textEdited fires per keystroke, so the name reaches the record while it is being typed.
    QObject::connect(editor.nameEdit, &QLineEdit::textEdited, editor.box, [edit](const QString& text) {
        edit([name = text.toStdString()](Team& team) { team.name = name; });
    });
    QObject::connect(editor.shortNameEdit, &QLineEdit::textEdited, editor.box, [edit](const QString& text) {
        // Upper-cased on the way to the record: typing "ab" stores "AB", while the focused box
        // goes on showing "ab" until a refresh after the focus has left.
        edit([name = text.toUpper().toStdString()](Team& team) { team.shortName = name; });
    });
    // The path is sent on Enter or when the focus leaves, so half-typed paths are not stored.
    // Spaces around it are cut off.
    QObject::connect(logo, &QLineEdit::editingFinished, editor.box, [edit, logo] {
        edit([path = logo->text().trimmed().toStdString()](Team& team) { team.logo = path; });
    });
    QObject::connect(browse, &QPushButton::clicked, editor.box, [edit, logo] {
        const QString path =
            QFileDialog::getOpenFileName(logo->window(), QStringLiteral("Select Logo"), logo->text(), kLogoFilter);
        // An empty path means the dialog was cancelled, and the present logo stays.
        if (path.isEmpty())
            return;
        logo->setText(path);
        // setText emits neither textEdited nor editingFinished, so the choice has to be sent
        // explicitly. The clear button below does the same.
        edit([chosen = path.toStdString()](Team& team) { team.logo = chosen; });
    });
    QObject::connect(clear, &QPushButton::clicked, editor.box, [edit, logo] {
        logo->clear();
        edit([](Team& team) { team.logo.clear(); });
    });

    // Holds the plain widget pointers, so it must not be called once the box is deleted.
    editor.refresh = [get, name = editor.nameEdit, shortName = editor.shortNameEdit, logo,
                      colour = editor.colourButton, textColour = editor.textColourButton] {
        const Team team = get();
        showUnlessFocused(name, team.name);
        showUnlessFocused(shortName, team.shortName);
        showUnlessFocused(logo, team.logo);
        // The buttons need no focus check: nothing is typed into them, and setting an icon
        // triggers no edit.
        colour->setIcon(colourSwatch(QString::fromStdString(team.colour)));
        textColour->setIcon(colourSwatch(QString::fromStdString(team.textColour)));
    };
    // Fills the text boxes, which are still blank here, so the caller gets an editor that already
    // shows the team.
    editor.refresh();
    return editor;
}

}  // namespace kvn::presenter
