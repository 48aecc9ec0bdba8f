// Started by display_lost.sh, which kills the X server once this is ready:
// a show change and a settings change that only the end can have saved
// (the autosave and the settings save wait a moment).
kvn.patchInput(kvn.addInput("Colour", '{"colour":"#FF0000"}'), '{"title":"Before the display went"}');
kvn.updateSettings('{"display":{"previewColour":"#123456"}}');
kvn.log("ready");
"ready";
