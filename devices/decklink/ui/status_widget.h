#pragma once
// The status-line tile of DeckLink: the genlock state and the running
// DeckLink outputs (how many, in the worst one's health colour, the
// longest render-to-card), hidden while
// there is neither; a click opens the Settings window at the DeckLink page.
// Refreshed every 500 ms. GUI thread.
#include <QLabel>

namespace kvn {

class Engine;

namespace decklink {

class StatusWidget final : public QLabel {
public:
    StatusWidget(Engine& engine, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The tile's text and visibility from the genlock state and the running outputs.
void refreshStatusWidget(StatusWidget& widget, Engine& engine);

}  // namespace decklink
}  // namespace kvn
