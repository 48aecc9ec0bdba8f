# Judged from outside: the program's "[vmix]" line, byte comparison of the
# untouched save without our own element, well-formed XML, the reports
# with jq, and the elements of the added Colour input and of Type 99.
set -eu
grep -qF "[vmix] show.vmix: 12 inputs; 1 media files found next to the preset; missing: C:\\media\\a.mp4" output.txt
for f in saved.vmix added.vmix; do xmllint --noout "$f"; done
head -c 5 saved.vmix | grep -q '^<XML>'
# The save is the file read, with one last element: our show under its hash.
perl -0pe 's/  <Kavren Version="1\.0\.39" Hash="[0-9a-f]{40}">.*?<\/Kavren>\r\n//s' saved.vmix >saved-vendor.vmix
cmp show.vmix saved-vendor.vmix
test "$(grep -c '<Kavren ' saved.vmix)" = 1
jq -e '.inputs == 12 and .fromCache == false and .missing == ["C:\\media\\a.mp4"]
       and (.found | length == 1) and (.found[0] | contains(" → ") and endswith("/pics-moved/moved.png"))
       and (.notes | any(test("type 99"))) and (.exportNotes | type == "array")' report.json >/dev/null
jq -e '.fromCache == true and .inputs == 12' cached.json >/dev/null
jq -e '.fromCache == false and .inputs == 12' converted.json >/dev/null
jq -e '.fromCache == true' cached-again.json >/dev/null
# Type 99 goes back as it came; the added Colour input is the vendor's
# default Colour element with its green as a signed ARGB word.
test "$(grep 'Type="99"' added.vmix)" = "$(grep 'Type="99"' show.vmix)"
test "$(grep -c '<Input Type="12"' added.vmix)" = 3
added=$(grep '<Input Type="12"' added.vmix | grep -v 'Title="Red"\|Title="Bars"')
for attribute in 'OriginalTitle="Colour"' 'Colour="-16711936"' 'ColourBars="False"' 'Title="Colour #00FF00"' 'Positions='; do
    printf '%s' "$added" | grep -qF "$attribute"
done
echo "vendor preset judged"
