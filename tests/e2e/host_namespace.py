# For the peers of the page e2e runs: the network namespace of a page host
# read from outside the program. Once WORK/host-pid names the host,
# WORK/host-ns holds its namespace and this process's (the run's, where the
# program runs).
#   host_namespace.py WORK        (or answer(WORK) from another peer)
import os, sys, time


def answer(work):
    while not os.path.exists(os.path.join(work, "host-pid")):
        time.sleep(0.05)
    with open(os.path.join(work, "host-pid")) as f:
        pid = f.read().strip()
    with open(os.path.join(work, "host-ns.part"), "w") as f:
        f.write(os.readlink("/proc/%s/ns/net" % pid) + " " + os.readlink("/proc/self/ns/net"))
    os.replace(os.path.join(work, "host-ns.part"), os.path.join(work, "host-ns"))


if __name__ == "__main__":
    answer(sys.argv[1])
