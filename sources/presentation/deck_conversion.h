#pragma once
// Turning a deck file into slide pictures or a PDF, once per version of the
// file, in a slide cache under the data folder ("presentations/<key>"): the
// results of earlier conversions, PowerPoint through PowerShell (where it
// exists), LibreOffice's soffice, then the built-in renderer; a PDF is shown
// as it is. Runs on a deck job's thread; never throws.
//
// Two jobs of one deck version convert one at a time; converters write into
// a private temporary folder whose output is moved into the cache only after
// success, so a killed converter leaves no half deck behind.
#include "sources/presentation/deck.h"

#include <QString>
#include <QStringList>

namespace kvn {

// The whole preparation of a deck (job thread).
PresentationDeck preparePresentation(const QString& deckPath);
// Chooses and runs the conversion; fills slidesFolder, pdfPath, error and method.
void convertDeck(PresentationDeck& out, const QString& deckPath, const QString& cacheFolder);

// First 16 hex digits of the SHA-1 of the path's UTF-8 bytes, then the
// file's modification time in ms since the epoch.
QString deckCacheKey(const QString& deckPath, qint64 modifiedMs);
// dataFolder() + "/presentations/" + the key of the file as it is now.
QString deckCacheFolder(const QString& deckPath);

// Full paths of the slide pictures of a folder, in slide order.
QStringList listSlideImages(const QString& folder);
// Slide file order: by the first number when the texts before it agree.
bool naturalLess(const QString& a, const QString& b);
// "pptx", "pptm", "ppsx", "ppsm" or "potx", in any letter case.
bool isOpenXmlDeck(const QString& path);
// The entries of a notes.txt text: split at U+001E, one final line feed dropped.
QStringList splitNotesText(const QString& text);
// The PowerShell script that exports a deck through PowerPoint, both paths
// kept single-quoted strings whatever they hold.
QString powerPointScript(const QString& deckPath, const QString& folder);

// Runs one outside program and waits for it (at most timeoutMs, plus 5 s to
// start); true when it ended in time with exit code 0. `output` gets the
// first 300 characters it wrote. The program runs in a process group of its
// own, which is killed when the call gives up or the program quits.
bool runConverter(const QString& program, const QStringList& arguments, QString* output, int timeoutMs);

// How long a converter may run; 180000 ms unless tests shorten it.
void setConverterTimeoutMs(int ms);
int converterTimeoutMs();

}  // namespace kvn
