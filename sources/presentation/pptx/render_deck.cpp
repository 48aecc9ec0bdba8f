#include "sources/presentation/pptx/render_deck.h"

#include "sources/presentation/pptx/package.h"

namespace kvn::pptx {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

// The package is checked here; painting the slides is the slide renderer's,
// which this build does not hold yet, so a valid deck ends in its own text.
bool renderDeck(const QString& deckPath, const QString& outputFolder, QString* error)
{
    (void)outputFolder;
    Package package(deckPath);
    const Part* presentation = package.isOpen() ? package.part(QStringLiteral("ppt/presentation.xml")) : nullptr;
    if (!presentation)
        return fail(error, QStringLiteral("This file is not a .pptx presentation"));
    const Node* size = presentation->root.child(QStringLiteral("sldSz"));
    const double cx = size ? size->number(QStringLiteral("cx"), 12192000) : 12192000;
    const double cy = size ? size->number(QStringLiteral("cy"), 6858000) : 6858000;
    if (cx <= 0 || cy <= 0)
        return fail(error, QStringLiteral("The presentation has no slide size"));
    return fail(error, QStringLiteral("The built-in renderer cannot draw slides yet: install LibreOffice, or save "
                                      "the deck as PDF"));
}

}  // namespace kvn::pptx
