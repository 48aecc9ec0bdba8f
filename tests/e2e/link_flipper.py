#!/usr/bin/python3
# Another account of this computer (run as uid 4242 by a peer script)
# flipping a name in its own folder as fast as it can until stopped: the
# name <folder>/<name> becomes in turn its own folder (<name>.real moved in)
# and a link to each target, one after another. Every change counts; a
# thread of its own writes the count to <folder>/flips as it goes, so that
# whoever reads it meets the name at any point of the cycle, not always at
# the same one. A folder someone else made
# at the name meanwhile is moved aside (<name>.aside-<n>), as the account
# may. It waits until its folder and <name>.real are its own, and stops,
# its own folder back at the name, once <stop> exists: it writes
# <folder>/flips-stopped with the count then.
#   link_flipper.py <stop> <folder> <name> <target>...
import os
import random
import sys
import threading
import time

stop, folder, name, targets = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
path = os.path.join(folder, name)
real = path + ".real"
part = path + ".new"
counter = os.path.join(folder, "flips")
flips = 0
asides = 0


def own(p):
    try:
        return os.lstat(p).st_uid == os.getuid()
    except OSError:
        return False


def set_aside():
    global asides
    asides += 1
    os.rename(path, "%s.aside-%d" % (path, asides))


def clear_name():
    if not os.path.lexists(path):
        return
    if os.path.islink(path) or not os.path.isdir(path):
        os.remove(path)
    elif os.path.lexists(real):
        set_aside()  # a folder someone else made there: its own is away
    else:
        os.rename(path, real)


def link_to(target):
    clear_name()
    if os.path.lexists(part):
        os.remove(part)
    os.symlink(target, part)
    os.replace(part, path)


def own_folder_back():
    clear_name()
    os.rename(real, path)


def write_count(to):
    with open(to + ".part", "w") as f:
        f.write(str(flips))
    os.replace(to + ".part", to)


def change(step, *args):
    global flips
    try:
        step(*args)
    except OSError:
        return
    flips += 1
    if flips % 200 == 0 and os.path.exists(stop):
        while os.path.lexists(real):
            change(own_folder_back)
        write_count(counter + "-stopped")
        os._exit(0)


def report():
    while True:
        time.sleep(0.02)
        write_count(counter)


while not (own(folder) and own(real)):
    time.sleep(0.05)
threading.Thread(target=report, daemon=True).start()
# Rests now and then, longest with its own folder at the name: what was
# judged there is most often flipped to a link before it is written.
while True:
    for target in targets:
        change(own_folder_back)
        if random.random() < 0.25:
            time.sleep(0.001)
        change(link_to, target)
        if random.random() < 0.1:
            time.sleep(0.0002)
