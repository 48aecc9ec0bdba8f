"""A package feed on the loopback interface for the set-up window's tests:
serves the folder given first over HTTPS with the certificate and key given
next, prints its port on a line of its own, and runs until killed."""
import http.server
import os
import ssl
import sys

folder, cert, key = sys.argv[1:4]
os.chdir(folder)
server = http.server.HTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
