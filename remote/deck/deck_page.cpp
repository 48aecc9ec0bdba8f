/*
 * Reads the page from the Qt resources once, on first use; a failed open leaves it empty.
 */
#include "remote/deck/deck_page.h"

#include <QFile>

namespace kvn {

const std::string& deckPageHtml()
{
    static const std::string page = [] {
        QFile file(QStringLiteral(":/web/deck.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }();
    return page;
}

}  // namespace kvn
