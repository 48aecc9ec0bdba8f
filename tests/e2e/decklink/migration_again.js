// decklink_migration.check.sh's second start on the moved settings: a
// turn for the move, which finds nothing to move.
kvn.sleep(1500);
"migration again ok";
