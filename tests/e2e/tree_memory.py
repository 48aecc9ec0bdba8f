# For the page e2e runs that judge what pages may hold: the memory of the
# program (its resident size) and of every process below it (its own
# memory as the kernel's data limit counts it, VmData, and its anonymous
# resident memory), read from outside every 20 ms once WORK/program-pid.txt
# names the program. Each WORK/memory-ask-<n> is answered in
# WORK/memory-<n>: {"program": its resident KiB now, "programMost": the
# most since the ask before, "belowMostData": the most VmData KiB of any
# process below it since then, "belowMostAnon": likewise RssAnon,
# "samples": readings since then}.
#   tree_memory.py WORK
import glob, json, os, sys, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tree_cpu import tree  # noqa: E402


def status(pid):
    found = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in ("VmRSS", "VmData", "RssAnon"):
                found[name] = int(value.split()[0])
    return found


if __name__ == "__main__":
    work = sys.argv[1]
    pid_file = os.path.join(work, "program-pid.txt")
    while not os.path.exists(pid_file):
        time.sleep(0.05)
    time.sleep(0.05)
    with open(pid_file) as f:
        program = int(f.read().strip())
    most = {"programMost": 0, "belowMostData": 0, "belowMostAnon": 0, "samples": 0}
    now = 0
    while True:
        try:
            now = status(program).get("VmRSS", 0)
        except OSError:
            break
        most["programMost"] = max(most["programMost"], now)
        for each in tree(program)[1:]:
            try:
                held = status(each)
            except OSError:
                continue
            most["belowMostData"] = max(most["belowMostData"], held.get("VmData", 0))
            most["belowMostAnon"] = max(most["belowMostAnon"], held.get("RssAnon", 0))
        most["samples"] += 1
        for ask in glob.glob(os.path.join(work, "memory-ask-*")):
            n = ask.rsplit("-", 1)[1]
            told = dict(most, program=now)
            with open(os.path.join(work, "memory-%s.part" % n), "w") as f:
                json.dump(told, f)
            os.replace(os.path.join(work, "memory-%s.part" % n), os.path.join(work, "memory-%s" % n))
            os.remove(ask)
            most = {"programMost": now, "belowMostData": 0, "belowMostAnon": 0, "samples": 0}
        time.sleep(0.02)
