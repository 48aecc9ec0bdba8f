# A page whose script loops forever a second after it loads; just before it
# does, it asks for looping.txt, so the judge knows when it stopped answering.
set -eu
mkdir -p www
cat >www/hang.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#0000FF">
<script>setTimeout(function () {
  var r = new XMLHttpRequest(); r.open("GET", "looping.txt", false); r.send();
  for (;;) {}
}, 1000);</script></body></html>
HTML
echo looping >www/looping.txt
