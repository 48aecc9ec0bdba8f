#pragma once
// The Button Deck's start in the module "remote": the deck over the engine,
// its web route "deck" and the functions "DeckPress" and "DeckPage".
namespace kvn {

struct ModuleContext;

void initDeck(const ModuleContext& context);

}  // namespace kvn
