# Each reply of the README's nc line holds the greeting, the XML line and
# the document it announces, whole and well-formed, with the show's input.
set -u
fail() { echo "tcp_api.check: $*" >&2; exit 1; }
for n in 1 2 3 4 5; do
    reply=reply-$n.txt
    [ -s "$reply" ] || fail "$reply is empty"
    head -n1 "$reply" | grep -q $'^VERSION OK [0-9.]*\r$' || fail "$reply: no greeting first"
    bytes=$(sed -n 2p "$reply" | sed -n $'s/^XML \\([0-9]*\\)\r$/\\1/p')
    [ -n "$bytes" ] || fail "$reply: no XML line after the greeting: $(head -c 200 "$reply")"
    head_bytes=$(head -n2 "$reply" | wc -c)
    tail -c +$((head_bytes + 1)) "$reply" >document-$n.xml
    [ "$(wc -c <document-$n.xml)" = "$bytes" ] || fail "$reply: $(wc -c <document-$n.xml) bytes of the $bytes announced"
    xmllint --noout document-$n.xml || fail "$reply: not well-formed XML"
    grep -q 'title="Over TCP"' document-$n.xml || fail "$reply: the show's input is missing"
done
echo "tcp_api: five whole documents"
