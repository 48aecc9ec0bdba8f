# Judged from outside on the saved files: well-formed XML (the files and
# every nested document cut out of them), the untouched save equal to the
# file read but for what the element rules change (the zero-GUID Overlay3
# goes, our built-in title becomes the vendor's title path), its nested
# documents byte for byte, SetVolume changing VolumeF alone, the moved
# trigger reusing both vendor elements, and SetLayer's Overlay3 after Rate.
set -eu
for f in saved.vmix volume.vmix moved.vmix layer.vmix; do xmllint --noout "$f"; done
vendor() { perl -0pe 's/  <Kavren Version="1\.0\.39" Hash="[0-9a-f]{40}">.*?<\/Kavren>\r\n//s' "$1"; }
# The text of attribute $3 of the input titled $2 in file $1.
nested() { xmllint --xpath "string(/XML/Input[@Title='$2']/@$3)" "$1"; }
# A nested document parses once its utf-16 declaration is cut off.
wellformed() { sed '1s/^<?xml[^>]*?>//' "$1" | xmllint --noout -; }

vendor saved.vmix >saved-vendor.vmix
perl -pe 's/ Overlay3="0{8}-0{4}-0{4}-0{4}-0{12}"//; s/>classic-Blue</>C:\\Program Files (x86)\\vMix\\titles\\GT Title\\classic-Blue.gtzip</' \
    elements.vmix >expected.vmix
cmp expected.vmix saved-vendor.vmix
for attribute in Host:Positions Host:PositionsExtended Host:Triggers Lower:XML; do
    title=${attribute%%:*} name=${attribute#*:}
    nested elements.vmix "$title" "$name" >"read.$name"
    nested saved.vmix "$title" "$name" >"saved.$name"
    test -s "saved.$name"
    cmp "read.$name" "saved.$name"
    wellformed "saved.$name"
done

# SetVolume 100: VolumeF="1" and nothing else.
vendor volume.vmix >volume-vendor.vmix
sed 's/ VolumeF="0.0625"/ VolumeF="1"/' saved-vendor.vmix >expected-volume.vmix
cmp expected-volume.vmix volume-vendor.vmix
test "$(diff saved-vendor.vmix volume-vendor.vmix | grep -c '^>')" = 1

# The moved trigger: new order, each in its own vendor element (the MIDI
# note, channel and ID the program does not model are still there).
nested moved.vmix Host Triggers >moved.Triggers
wellformed moved.Triggers
order=$(sed '1s/^<?xml[^>]*?>//' moved.Triggers | xmllint --xpath 'concat(
    //InputTrigger[1]/Trigger, " ", //InputTrigger[1]/MIDINote, " ", //InputTrigger[1]/MIDIChannel, " ", //InputTrigger[1]/ID, " ",
    //InputTrigger[2]/Trigger, " ", //InputTrigger[2]/MIDINote, " ", //InputTrigger[2]/MIDIChannel, " ", //InputTrigger[2]/ID)' -)
test "$order" = "OnTransitionOut 9 1 aaaaaaaa-0000-0000-0000-000000000002 OnTransitionIn 7 1 aaaaaaaa-0000-0000-0000-000000000001"
test "$(sed '1s/^<?xml[^>]*?>//' moved.Triggers | xmllint --xpath 'count(//InputTrigger)' -)" = 2

# SetLayer 4 on a Colour input without layer attributes: Overlay3 right after Rate.
grep 'Title="Spare"' layer.vmix | grep -qF ' Rate="1" Overlay3="22222223-3333-4444-5555-666666666666" '
echo "vendor preset elements judged"
