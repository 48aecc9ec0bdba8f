// PowerPoint decks as a user brings them: the bytes as a ".pptx" file,
// opened as a package and its shown slides painted by the built-in
// converter into a folder of pictures.
#include "fuzz_files.h"
#include "sources/presentation/pptx/render_deck.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString deck = kvn::fuzz::inputFile(QStringLiteral("deck.pptx"), data, size);
    if (deck.isEmpty())
        return 0;
    const QString out = deck + QStringLiteral(".slides");
    QDir(out).removeRecursively();
    QString error;
    kvn::pptx::renderDeck(deck, out, &error);
    return 0;
}
