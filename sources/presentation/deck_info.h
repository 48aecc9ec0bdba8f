#pragma once
// What a PowerPoint deck carries besides its slide pictures: speaker notes,
// hidden slides and the videos placed on slides, scanned from the parts'
// events as the one XML reader reads them, whatever converter made the
// pictures. Deck job thread;
// touches nothing shared but the file system.
#include "sources/presentation/pptx/package.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace kvn {

struct SlideVideo {
    QString path;            // the local file to play
    QRectF rect;             // on the slide, as fractions of the slide size
    bool loop = false;       // the slide's timing repeats it
    double trimStart = 0;    // s of media time where playback starts
    double trimEnd = 0;      // s cut off the end
};

// One entry per slide of the deck's slide list, hidden slides included.
struct DeckInfo {
    std::vector<std::vector<SlideVideo>> videos;
    std::vector<bool> hidden;
    bool hasVideos = false;
    QStringList notes;

    // The deck slide that rendered slide `n` stands for (converters may
    // leave hidden slides out), or -1.
    int deckSlideOf(int rendered, int renderedCount) const;
};

// Never fails: a deck that cannot be read gives an empty result. Videos
// inside the package are copied into `mediaFolder`.
DeckInfo readDeckInfo(const QString& deckPath, const QString& mediaFolder);
// The relationships of one ".rels" part.
pptx::Relationships readRelationships(const QByteArray& bytes);
// The text of a notes slide's body placeholder, paragraphs joined by "\n".
QString readNotesText(const QByteArray& bytes);
// The existing regular file a linked media target names (relative to the
// deck's folder), or empty; web addresses give empty.
QString resolveLinkedFile(const QString& target, const QString& deckPath);

}  // namespace kvn
