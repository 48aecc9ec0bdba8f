# The page the browser input loads through the proxy after the restart.
set -eu
mkdir -p www
cat >www/proxied.html <<'HTML'
<!doctype html><html><body style="margin:0;background:#FF0000"></body></html>
HTML
