#!/usr/bin/python3
# A controller on the LAN with no login, inside the run's network namespace
# (netns.sh): for each request file WORK/lan-ask-<n> (n from 1) that a
# script writes, it sends its line from the LAN peer's address 10.77.0.2
# to the program's TCP API at 10.77.0.1 and writes the answer's FUNCTION
# line to WORK/lan-answer-<n>. A request "link <target> <path>" instead
# puts the link <path> to <target> in place of whatever <path> was, as
# another account of the computer would between the calls, and answers
# "linked".
# file_doors/client.py asks the TCP API through function_answer too.
#   lan_tcp_caller.py <tcp port> <work folder>
import os, socket, sys, time

program, lan_address = "10.77.0.1", "10.77.0.2"


def function_answer(port, line, timeout=120):
    """The FUNCTION line the TCP API at the program's address answers to
    `line` sent from the LAN peer's address, past its greeting; it waits
    up to a minute for the API to listen."""
    end = time.time() + 60
    while True:
        try:
            s = socket.create_connection((program, port), timeout=timeout, source_address=(lan_address, 0))
            break
        except ConnectionRefusedError:
            if time.time() > end:
                raise
            time.sleep(0.1)
    with s:
        s.sendall(line.encode() + b"\r\n")
        for reply in s.makefile("rb"):
            if reply.startswith(b"FUNCTION"):
                return reply.decode(errors="replace").strip()
    return ""


def flip(target, path):
    part = path + ".flip"
    if os.path.lexists(part):
        os.remove(part)
    os.symlink(target, part)
    os.replace(part, path)
    return "linked"


def serve(port, work):
    n = 1
    while True:
        ask = os.path.join(work, "lan-ask-%d" % n)
        while not os.path.exists(ask):
            time.sleep(0.05)
        with open(ask) as f:
            line = f.read().strip()
        try:
            words = line.split(" ")
            said = flip(words[1], words[2]) if words[0] == "link" else function_answer(port, line)
        except Exception as error:  # the script reads what went wrong
            said = "(failed: %r)" % (error,)
        part = os.path.join(work, "lan-answer-%d.part" % n)
        with open(part, "w") as f:
            f.write(said)
        os.replace(part, os.path.join(work, "lan-answer-%d" % n))
        n += 1


if __name__ == "__main__":
    serve(int(sys.argv[1]), sys.argv[2])
