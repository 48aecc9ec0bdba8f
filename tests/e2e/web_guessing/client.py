#!/usr/bin/python3
"""Web logins guessed from the LAN for web_guessing.js: the script writes
WORK/tries/go-<n>.json, this answers with done-<n>.json. A request
  {"source": address, "login": "user:password", "count": n}
sends n GETs of /api with that Basic login (none when empty) from that address, one after
the other on one kept-alive connection, and answers {"statuses": {status:
count}, "last": {"status", "body", "retryAfter"}}.
  client.py <web port> <work folder>"""
import base64, http.client, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "call_peers"))
from request_files import serve_requests  # noqa: E402

port, work = int(sys.argv[1]), sys.argv[2]
folder = os.path.join(work, "tries")


def tries(request):
    headers = {"Authorization": "Basic " + base64.b64encode(request["login"].encode()).decode()} if request["login"] else {}
    connection = http.client.HTTPConnection("10.77.0.1", port, timeout=20, source_address=(request["source"], 0))
    statuses, last = {}, None
    for _ in range(request["count"]):
        connection.request("GET", "/api", headers=headers)
        response = connection.getresponse()
        body = response.read().decode("utf-8", "replace")
        statuses[str(response.status)] = statuses.get(str(response.status), 0) + 1
        last = {"status": response.status, "body": body if response.status != 200 else "",
                "retryAfter": response.getheader("Retry-After")}
    connection.close()
    return {"statuses": statuses, "last": last}


serve_requests(folder, tries)
