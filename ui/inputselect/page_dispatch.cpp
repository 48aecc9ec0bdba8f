// Which page a kind gets, in order: the file kinds, the kinds modules
// register, the built-in pages; anything else an empty page without a
// collector, so OK does nothing for it.
#include "app/input_pages.h"
#include "engine/engine.h"
#include "model/store.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace kvn {

namespace {

// An input of the given type with everything else at its default: no title, no customise step and
// no editor to open.
InputSpec plainSpec(const char* type)
{
    InputSpec wanted;
    wanted.type = type;
    return wanted;
}

// The note says once, as the page is built, whether the web page to draw from is on.
QWidget* telestratorPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    if (dialog.engine.store().settings.web.telestrator)
        layout->addWidget(noteLabel(QStringLiteral("Telestrator is enabled. Draw on this input from the Telestrator "
                                                   "page of the Web Controller."),
                                    QStringLiteral("#1F8B24")));
    else
        layout->addWidget(noteLabel(QStringLiteral("Please enable Telestrator under Settings - Web Controller first"),
                                    QStringLiteral("#B3261E")));
    auto* about =
        new QLabel(QStringLiteral("The Telestrator input is a transparent layer that can be drawn on "
                                  "remotely and overlaid on the Output."));
    about->setWordWrap(true);
    layout->addWidget(about);
    layout->addStretch();
    // Captures nothing and does not look at the setting, so OK adds a Telestrator input even while
    // the note asks for it to be enabled.
    dialog.collectors[QStringLiteral("Telestrator")] = [](QString&) {
        return std::vector<InputSpec>{plainSpec("Telestrator")};
    };
    return page;
}

// Plain function pointers: a page that needs the kind as well, such as filePage, does not fit this
// table and is dispatched apart.
struct BuiltInPage {
    const char* kind;
    QWidget* (*page)(InputSelect&);
};
// The built-in pages by kind; a module's page of the same name comes first.
const BuiltInPage kBuiltInPages[] = {
    {"List", listPage},
    {"Camera", cameraPage},
    {"NDI / OMT / Desktop Capture", desktopPage},
    {"Stream / SRT", streamPage},
    {"Audio Input", audioInputPage},
    {"Video Call", callPage},
    {"Web Browser", browserPage},
    {"Colour", colourPage},
    {"Video Delay", delayPage},
    {"Instant Replay", replayPage},
    {"Title", titlePage},
    {"Virtual Set", virtualSetPage},
    {"Telestrator", telestratorPage},
};

// The result points into the static table and stays valid; null means no built-in page has this
// name.
const BuiltInPage* builtInPage(const QString& kind)
{
    for (const BuiltInPage& row : kBuiltInPages)
        if (kind == QLatin1String(row.kind))
            return &row;
    return nullptr;
}

// The first entry with this title wins when several modules register the same one. The pointer
// refers into the registry's entries, so callers use it at once and do not keep it.
const InputPageEntry* registeredPage(const QString& kind)
{
    for (const InputPageEntry& entry : uiHookRegistry().entries())
        if (entry.title == kind)
            return &entry;
    return nullptr;
}

// A module's page hands back NewInputs; the dialog makes InputSpecs of them.
QWidget* extensionPage(InputSelect& dialog, const QString& kind, const InputPageEntry& entry)
{
    // Shared between the page and the collector: the page function fills in the maker, and the
    // collector keeps it alive for as long as it is registered. The collector reads it only when
    // called.
    auto result = std::make_shared<InputPageMaker>();
    QWidget* page = entry.page ? entry.page(*result) : nullptr;
    dialog.collectors[kind] = [result](QString& error) {
        std::vector<InputSpec> wantedInputs;
        // A page that set no maker yields no inputs and no error text.
        if (!*result)
            return wantedInputs;
        // The maker gets `error` directly, so its reason reaches the dialog unchanged. Its inputs
        // are moved from, and carry no customise step and no request for the editor.
        for (NewInput& input : (*result)(error))
            wantedInputs.push_back({std::move(input.type), std::move(input.source), std::move(input.title), {}, false});
        return wantedInputs;
    };
    // The caller needs a widget to show, so a missing page function or a null page becomes a blank
    // one.
    return page ? page : new QWidget;
}

}  // namespace

// Asks the same three sources as InputSelect::build, so a kind that passes here does not end at
// the blank page there. A new source of pages must be added to both.
bool hasPageFor(const QString& kind)
{
    return isFileKind(kind) || registeredPage(kind) || builtInPage(kind);
}

// The order settles name clashes: a registered page replaces a built-in one of the same name, but
// cannot replace a file kind, which is tested first. The returned page has no parent yet.
QWidget* InputSelect::build(const QString& kind)
{
    if (isFileKind(kind))
        return filePage(*this, kind);
    if (const InputPageEntry* entry = registeredPage(kind))
        return extensionPage(*this, kind, *entry);
    if (const BuiltInPage* row = builtInPage(kind))
        return row->page(*this);
    return new QWidget;
}

QWidget* makePage(QVBoxLayout*& layout)
{
    auto* page = new QWidget;
    page->setProperty("light", true);
    // Constructing the layout with the page installs it there, so the page owns it and the
    // caller's pointer is valid only while the page lives.
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    return page;
}

QLabel* noteLabel(const QString& text, const QString& colour)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setNoteColour(label, colour);
    return label;
}

void setNoteColour(QLabel* label, const QString& colour)
{
    // The whole style sheet is written each time, so a repeated call replaces the colour and keeps
    // the padding and text size. `colour` goes in as it is and must be valid style sheet text.
    label->setStyleSheet(QStringLiteral("background:%1;color:#fff;padding:7px 10px;font-size:12px;").arg(colour));
}

QString fileFilter(const QList<QString>& extensions, const QString& label)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;All Files (*)");
}

QString dialogFileFilter(const QList<QString>& extensions, const QString& label)
{
    // Upper-case forms follow after all the originals: "mov", "MP4" gives "mov", "MP4", "MOV". One
    // already in upper case is not repeated, and mixed spellings such as "Mov" are not generated.
    QList<QString> both = extensions;
    for (const QString& extension : extensions)
        if (extension != extension.toUpper())
            both << extension.toUpper();
    return fileFilter(both, label);
}

QStringList optionTexts(OptionTable table)
{
    QStringList out;
    for (std::string_view row : table)
        out << QString::fromUtf8(row.data(), qsizetype(row.size()));
    return out;
}

}  // namespace kvn
