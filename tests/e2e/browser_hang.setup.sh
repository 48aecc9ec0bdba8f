# A page whose script loops forever a second after it loads.
set -eu
mkdir -p www
cat >www/hang.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#0000FF">
<script>setTimeout(function () { for (;;) {} }, 1000);</script></body></html>
HTML
