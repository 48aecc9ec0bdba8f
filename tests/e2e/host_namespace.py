# For the peers of the page e2e runs: the namespaces of a page host read
# from outside the program. Once WORK/host-pid names the host, WORK/host-ns
# holds its network namespace and this process's (the run's, where the
# program runs), then "key=value" words: ipc, pid and mnt (the host's
# namespace, then ours, by commas), uid (its ids) and fd-owner (the owner
# of its /proc/<pid>/fd, which is root's while it is not dumpable).
#   host_namespace.py WORK        (or answer(WORK) from another peer)
import os, sys, time


def answer(work):
    while not os.path.exists(os.path.join(work, "host-pid")):
        time.sleep(0.05)
    with open(os.path.join(work, "host-pid")) as f:
        pid = f.read().strip()
    words = [os.readlink("/proc/%s/ns/net" % pid), os.readlink("/proc/self/ns/net")]
    for kind in ("ipc", "pid", "mnt"):
        words.append("%s=%s,%s" % (kind, os.readlink("/proc/%s/ns/%s" % (pid, kind)), os.readlink("/proc/self/ns/" + kind)))
    with open("/proc/%s/status" % pid) as f:
        uid = [line.split()[1:] for line in f if line.startswith("Uid:")][0]
    words.append("uid=" + ",".join(uid))
    words.append("fd-owner=%d" % os.stat("/proc/%s/fd" % pid).st_uid)
    with open(os.path.join(work, "host-ns.part"), "w") as f:
        f.write(" ".join(words))
    os.replace(os.path.join(work, "host-ns.part"), os.path.join(work, "host-ns"))


if __name__ == "__main__":
    answer(sys.argv[1])
