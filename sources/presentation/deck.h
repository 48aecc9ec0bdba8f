#pragma once
// A deck as its preparation leaves it for the presentation input: slide
// pictures or a PDF, or the failure text. At most one of slidesFolder,
// pdfPath and error is set; all three stay empty only when the built-in
// renderer stopped because the program is quitting.
#include "sources/presentation/deck_info.h"

#include <QString>
#include <QStringList>

namespace kvn {

struct PresentationDeck {
    QString slidesFolder;  // its slide pictures are the slides
    QString pdfPath;       // its pages are the slides
    QString error;         // user-facing
    QString method;        // "pdf", "cache", "PowerPoint", "LibreOffice", "built-in"; empty on failure
    DeckInfo info;         // Office Open XML decks only
    QStringList notes;     // the cache's "notes.txt", one entry per shown slide
};

}  // namespace kvn
