# The file dialogs start in the Documents folder: a macros file to import
# (a macro without a name, then one named Intro) and a file that is no JSON.
set -e
mkdir -p home/Documents
cat >home/Documents/fixture.json <<'JSON'
{"Kavren": "macros", "version": 1, "macros": [
  {"steps": [{"fn": "Fade", "delay": 1e300}]},
  {"id": "from-the-file", "name": "Intro", "steps": [{"fn": "cut", "delay": -5}]}
]}
JSON
printf 'not json {' >home/Documents/broken.json
