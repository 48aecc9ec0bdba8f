# Judged from outside: the first export holds the machine's shortcut (not
# the show's) and the audio outputs; the unchanged export is the file byte
# for byte; the nested documents, cut out by xmllint, are well-formed; the
# slot change touches only cmdFade2's elements of EffectSettings; the
# changed settings rewrite only their three values, keeping the vendor-only
# children and the disabled shortcut.
set -eu
fail() { echo "$1"; exit 1; }
cmp compound.config same.config
value() {  # <file> <setting>: the decoded value, its declaration left out
    xmllint --xpath "string(//setting[@name=\"$2\"]/value)" "$1" | sed '1s/^<?xml[^>]*?>//'
}
elements() {  # <file> <setting>: the value's top-level elements, one a line
    value "$1" "$2" | sed 's#\(</[^>]*>\)#\1\n#g' | sed '/^$/d'
}
for f in first.config compound.config same.config effect.config changed.config; do
    xmllint --noout "$f"
    value "$f" ShortcutsXML | xmllint --noout - || fail "$f: ShortcutsXML is not well-formed"
    for name in AudioBusSettingsXML AlertsXML EffectSettings; do
        { echo '<w>'; value "$f" "$name"; echo '</w>'; } | xmllint --noout - || fail "$f: $name is not well-formed"
    done
done

# Before any import: the template's empty values written from the settings.
first=$(value first.config ShortcutsXML)
echo "$first" | grep -q '<ID>own-1</ID>' || fail "the first export lost the machine's shortcut"
! echo "$first" | grep -q 'show-1' || fail "the show's own shortcut went into the first export"
value first.config AudioBusSettingsXML | grep -q '<Renderer0>' || fail "the first export lost the audio outputs"

# One value line differs, and within it only cmdFade2.
test "$(diff compound.config effect.config | grep -c '^[<>]')" = 2 || fail "the slot change touched more than one line"
changed=$(diff <(elements compound.config EffectSettings) <(elements effect.config EffectSettings) | grep '^[<>]' || true)
echo "$changed"
test "$(echo "$changed" | grep -c .)" = 4 || fail "not exactly two elements of EffectSettings changed"
echo "$changed" | grep -q '^> <cmdFade2.TransitionEffect>1</cmdFade2.TransitionEffect>$' || fail "cmdFade2 is not Zoom"
echo "$changed" | grep -q '^> <cmdFade2.Stinger>0</cmdFade2.Stinger>$' || fail "cmdFade2 is still a stinger"

# The changed settings: exactly their values, vendor children kept.
diff effect.config changed.config >changed.diff || true
for name in AudioBusSettingsXML AlertsXML ShortcutsXML; do
    test "$(value effect.config "$name")" != "$(value changed.config "$name")" || fail "$name did not change"
done
for name in WebServerPort EffectSettings; do
    test "$(value effect.config "$name")" = "$(value changed.config "$name")" || fail "$name changed"
done
bus=$(value changed.config AudioBusSettingsXML)
echo "$bus" | grep -q '<Channel2>3</Channel2>' || fail "bus A's pair was not written"
echo "$bus" | grep -q '<BusLimiter2>True</BusLimiter2>' || fail "the vendor's bus child was lost"
alerts=$(value changed.config AlertsXML)
echo "$alerts" | grep -q '<VolumeLevel>0.5</VolumeLevel>' || fail "the alert level was rewritten"
echo "$alerts" | grep -q '<VolumeSeconds>8</VolumeSeconds>' || fail "the alert seconds were not written"
short=$(value changed.config ShortcutsXML)
echo "$short" | grep -q '<StreamDeckPage>2</StreamDeckPage>' || fail "the vendor's shortcut child was lost"
echo "$short" | grep -q '<ID>s3</ID>' || fail "the disabled shortcut was lost"
echo "$short" | grep -q '<Function>Merge</Function>' || fail "the changed function was not written"
! echo "$short" | grep -q 'show-1' || fail "the show's own shortcut went into the machine's file"
jq -e '.shortcuts | map(.id) == ["s1", "s2", "s3", "show-1"]' data/settings.json >/dev/null
echo "compound settings judged"
