# The Settings window's files: Cancel wrote nothing, OK only the level and
# the call service's id, the export every section but "window" with the
# password sealed (the exports in the home folder, where the file dialog
# starts), Import and Default as the script drove them, and the
# About page's facts read back by OCR.
set -eu
fail() { echo "$1"; exit 1; }

cmp -s before.json after-cancel.json || fail "Cancel changed settings.json"

same_but() {  # $1 $2 files, $3 jq paths to leave out
    diff <(jq -S "del($3)" "$1") <(jq -S "del($3)" "$2") >/dev/null
}
same_but before.json after-ok.json '.alerts.volumeDb, .web.callId' || fail "OK changed more than the level and the call id"
[ "$(jq '.alerts.volumeDb' before.json)" = "-20" ] || fail "the level before was not -20"
[ "$(jq '.alerts.volumeDb' after-ok.json)" = "-7.5" ] || fail "OK did not store -7.5"
[ "$(jq -r '.web.callId' after-ok.json)" = "e2e-call-7" ] || fail "the call id written meanwhile was lost"

grep -q 'e2e-Secret-77' home/exported.json && fail "the export holds the password in clear"
jq -e '.web.password | startswith("kvnseal1:")' home/exported.json >/dev/null || fail "the export's password is not sealed"
jq -e 'has("window") | not' home/exported.json >/dev/null || fail "the export has a window section"
for key in display outputs options performance decoders recording external audio audioOutputs web tally \
           shortcuts activators scripts alerts streaming multiCorder ffmpegPath recentPresets showAdvanced vst ext; do
    jq -e "has(\"$key\")" home/exported.json >/dev/null || fail "the export lacks \"$key\""
done
[ "$(jq '.alerts.volumeDb' home/exported.json)" = "-7.5" ] || fail "the export's level"
[ "$(jq '.alerts.volumeDb' after-import.json)" = "-7.5" ] || fail "Import and OK did not bring the level back"
[ "$(jq '.alerts.volumeDb' home/after-default.json)" = "-20" ] || fail "Default did not reset the level"
diff <(jq -S '.shortcuts, .streaming' after-import.json) <(jq -S '.shortcuts, .streaming' home/after-default.json) >/dev/null ||
    fail "Default changed the shortcuts or streaming"

# The page alone: the tab column beside it (210 px) runs into its lines.
"$FFMPEG" -nostdin -v error -y -i about.png -vf "crop=iw-220:ih:220:0,scale=iw*3:ih*3:flags=lanczos,format=gray" about3.png
tesseract about3.png about-ocr >/dev/null 2>&1
grep -qi 'llvmpipe' about-ocr.txt || { cat about-ocr.txt; fail "the About page does not name llvmpipe"; }
version=$("$FFMPEG" -version | head -1 | awk '{print $3}' | cut -d- -f1)
grep -q "$version" about-ocr.txt || { cat about-ocr.txt; fail "the About page does not name FFmpeg $version"; }
echo "settings files and the About page as expected"
