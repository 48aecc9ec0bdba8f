# The vendor's settings files, written byte by byte: small.config with a
# byte-order mark and CR LF line ends (a String entry, an empty value, a
# two-item Xml list, an unknown entry), the same without the mark, and
# foreign-forms.config whose values are in spellings we would not write.
# The web port in small.config is the test's own, so that its import keeps
# the HTTP server the script is called through where it is.
set -eu
port=$(jq -r .http test-peers.json)
entry() { printf '            <setting name="%s" serializeAs="%s">\r\n                %s\r\n            </setting>\r\n' "$1" "$2" "$3"; }
doc_head() { printf '<?xml version="1.0" encoding="utf-8"?>\r\n<configuration>\r\n    <userSettings>\r\n        <vMix.My.MySettings>\r\n'; }
doc_tail() { printf '        </vMix.My.MySettings>\r\n    </userSettings>\r\n</configuration>\r\n'; }
{
    printf '\357\273\277'
    doc_head
    entry WebServerPort String "<value>$port</value>"
    entry WebServerPassword String '<value>s&amp;cret</value>'
    entry WebServerUsername String '<value />'
    entry BlockedFilters Xml "$(printf '<value>\r\n                    <ArrayOfString>\r\n                        <string>One</string>\r\n                        <string>Two</string>\r\n                    </ArrayOfString>\r\n                </value>')"
    entry SomethingElse String '<value>  kept as it is  </value>'
    doc_tail
} >small.config
tail -c +4 small.config >nobom.config
{
    doc_head
    entry WebServerEnabled String '<value>true</value>'
    entry TCPAPI String '<value> TRUE </value>'
    entry ShortcutsVoiceConfidence String '<value>0.50000</value>'
    entry DefaultAudioDelay String '<value>5E+02</value>'
    entry PreviewColour String '<value>Lime</value>'
    entry ActiveColour String '<value>#ff8c00</value>'
    doc_tail
} >foreign-forms.config
printf '%s' "$WORK" >work-folder.txt
