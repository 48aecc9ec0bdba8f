"""How the call guests (guests.py, webrtcbin_guest.py) and other peers hear
the e2e script: it writes go-<n>.json in their folder, they answer with
done-<n>.json (written whole, then renamed); and how they post to the
program's call server (its certificate is the program's own, not checked)."""
import http.client
import json
import os
import ssl
import time


def next_request(folder, n):
    """Request n when the script has written it, else None."""
    path = os.path.join(folder, "go-%d.json" % n)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def write_answer(folder, n, answer):
    done = os.path.join(folder, "done-%d.json" % n)
    with open(done + ".tmp", "w") as f:
        json.dump(answer, f)
    os.replace(done + ".tmp", done)


def serve_requests(folder, serve):
    """Answers the script's requests in order, for good: each with what
    serve(request) gives, or the error it raised."""
    os.makedirs(folder, exist_ok=True)
    n = 1
    while True:
        request = next_request(folder, n)
        if request is None:
            time.sleep(0.03)
            continue
        try:
            answer = serve(request)
        except Exception as error:  # the script shows it
            answer = {"error": "%s: %s" % (type(error).__name__, error)}
        write_answer(folder, n, answer)
        n += 1


def post_https(address, port, path, body, host=None, source=None, timeout=30):
    """{"status", "body"} of a POST to the call server."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    connection = http.client.HTTPSConnection(address, port, context=context, timeout=timeout,
                                             source_address=(source, 0) if source else None)
    data = body.encode() if isinstance(body, str) else body
    connection.putrequest("POST", path, skip_host=True, skip_accept_encoding=True)
    connection.putheader("Host", host or "%s:%d" % (address, port))
    connection.putheader("Content-Type", "application/json")
    connection.putheader("Content-Length", str(len(data)))
    connection.endheaders()
    connection.send(data)
    response = connection.getresponse()
    answer = {"status": response.status, "body": response.read().decode("utf-8", "replace")}
    connection.close()
    return answer
