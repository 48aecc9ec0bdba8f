#!/usr/bin/python3
# A stand-in for another Kavren's call server at <address>:<port>, over TLS
# with a self-signed certificate: WORK/callee-a.pem, or callee-b.pem while
# WORK/callee-use-b exists (read at each connection, so the same address
# shows another certificate from then on). Every HTTP request it reads goes
# to WORK/callee.jsonl with its method, path and body, every TLS handshake
# as {"tls": <which>}; joins are refused as a host refuses a wrong password.
#   callee.py <address> <port> <work folder>
import json, os, socket, ssl, sys, threading

address, port, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
log_lock = threading.Lock()


def log(entry):
    with log_lock, open(os.path.join(work, "callee.jsonl"), "a") as f:
        f.write(json.dumps(entry) + "\n")


def serve(raw):
    which = "b" if os.path.exists(os.path.join(work, "callee-use-b")) else "a"
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    pem = os.path.join(work, "callee-%s.pem" % which)
    context.load_cert_chain(pem, pem)
    try:
        with context.wrap_socket(raw, server_side=True) as tls:
            log({"tls": which})
            data = b""
            while b"\r\n\r\n" not in data:
                chunk = tls.recv(65536)
                if not chunk:
                    return
                data += chunk
            head, body = data.split(b"\r\n\r\n", 1)
            lines = head.decode(errors="replace").split("\r\n")
            length = 0
            for line in lines[1:]:
                name, _, value = line.partition(":")
                if name.strip().lower() == "content-length":
                    length = int(value.strip())
            while len(body) < length:
                chunk = tls.recv(65536)
                if not chunk:
                    break
                body += chunk
            method, path = (lines[0].split(" ") + ["", ""])[:2]
            log({"method": method, "path": path, "body": body.decode(errors="replace")})
            answer = b'{"error":"Invalid password or no free Kavren Call input","ok":false}'
            tls.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
                        b"Connection: close\r\n\r\n%s" % (len(answer), answer))
    except (ssl.SSLError, OSError) as e:
        log({"tlsFailed": which, "error": str(e)[:200]})


listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((address, port))
listener.listen(16)
open(os.path.join(work, "callee-ready"), "w").close()
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
