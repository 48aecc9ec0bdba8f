# Judged from outside: byte comparisons, one changed value, well-formed
# XML, and the kept file sealed in settings.json with the imported settings
# (the last import is the Settings window's, of small.config).
set -eu
cmp small.config out.config
cmp nobom.config nobom-out.config
cmp foreign-forms.config foreign-out.config
cmp small.config window-out.config
test "$(diff small.config changed.config | grep -c '^[<>]')" = 2
diff small.config changed.config | grep -q '^> *<value>operator</value>'
for f in out.config changed.config nobom-out.config foreign-out.config window-out.config; do xmllint --noout "$f"; done
test "$(stat -c %a out.config)" = 600
port=$(jq .http test-peers.json)
jq -e --argjson port "$port" '.web.port == $port and .decoders.blocked == ["One", "Two"]' data/settings.json >/dev/null
jq -e '.ext.vmixConfig.text | startswith("kvnseal1:")' data/settings.json >/dev/null
jq -e '.ext.vmixConfig.bom == true and (.ext.vmixConfig.file | endswith("/small.config"))' data/settings.json >/dev/null
! grep -q 's&amp;cret' data/settings.json
echo "vendor settings files judged"
