/*
 * Paints the Zoom status card by handing the shared meeting card painter the name, the text and a
 * wordmark that is built once, on first use.
 */
#include "meetings/zoom/zoom_cards.h"

#include "meetings/common/meeting_card.h"

namespace kvn::zoom {

QImage makeCard(const QString& name, const QString& text, bool serviceCard)
{
    static const meeting::CardBrand wordmark{.text = QStringLiteral("zoom"),
                                             .colour = QColor(45, 140, 255),
                                             .pixels = 120,
                                             .box = QRect(0, 170, 1280, 200)};
    return meeting::drawCard(name, text, serviceCard, wordmark);
}

}  // namespace kvn::zoom
