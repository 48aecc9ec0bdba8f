#!/usr/bin/python3
# A server of the LAN for page_own_servers.js (10.77.0.2): "/" is a page
# that posts a FUNCTION line to /to-tcp, fetches /to-web, /to-lan,
# /chain-1 and /to-mapped, and posts a form to /to-form, each of which
# redirects (307, the method and body kept) to the program's own TCP API
# or web API, on loopback or at the program's LAN address (10.77.0.1, also
# IPv4-mapped), /chain-1 through /chain-2 first; the page paints itself
# green once it tried.
#   redirector.py <port> <program's web port> <program's tcp port> <input key>
import http.server, sys

port, web, tcp, key = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
targets = {
    "/to-tcp": "http://127.0.0.1:%d/" % tcp,
    "/to-web": "http://127.0.0.1:%d/api?Function=SetInputName&Input=%s&Value=REDIRECTED" % (web, key),
    "/to-lan": "http://10.77.0.1:%d/api?Function=SetInputName&Input=%s&Value=REDIRECTED-LAN" % (web, key),
    "/chain-1": "/chain-2",
    "/chain-2": "http://10.77.0.1:%d/api?Function=SetInputName&Input=%s&Value=CHAINED" % (web, key),
    "/to-form": "http://10.77.0.1:%d/api" % web,
    "/to-mapped": "http://[::ffff:10.77.0.1]:%d/api?Function=SetInputName&Input=%s&Value=MAPPED" % (web, key),
}
page = ("<!doctype html><body style='margin: 0; background: #0000FF'><script>"
        "fetch('/to-tcp', {method: 'POST', mode: 'no-cors', body: 'FUNCTION SetInputName Input=%s&Value=VIA-TCP\\r\\n'})"
        ".catch(function () {});"
        "fetch('/to-web', {mode: 'no-cors'}).catch(function () {});"
        "fetch('/to-lan', {mode: 'no-cors'}).catch(function () {});"
        "fetch('/chain-1', {mode: 'no-cors'}).catch(function () {});"
        "fetch('/to-mapped', {mode: 'no-cors'}).catch(function () {});"
        "new Image().src = '/to-web';"
        "var f = document.createElement('iframe'); f.name = 'sink'; f.style.display = 'none';"
        "document.body.appendChild(f);"
        "var form = document.createElement('form'); form.method = 'POST'; form.action = '/to-form';"
        "form.target = 'sink';"
        "[['Function', 'SetInputName'], ['Input', '%s'], ['Value', 'FORM']].forEach(function (p) {"
        "  var i = document.createElement('input'); i.type = 'hidden'; i.name = p[0]; i.value = p[1];"
        "  form.appendChild(i); });"
        "document.body.appendChild(form); form.submit();"
        "setTimeout(function () { document.body.style.background = '#00C800'; }, 1500);"
        "</script></body>" % (key, key)).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        target = targets.get(self.path.split("?")[0])
        if target:
            self.send_response(307)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)

    do_GET = do_POST = answer

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("10.77.0.2", port), Handler).serve_forever()
