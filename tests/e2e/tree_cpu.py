# For the page e2e runs that judge what pages cost: the processor time of
# the program and every process below it (its page hosts and theirs), and
# of its GUI thread, and the processes below it and their memory, read
# from outside. Each WORK/cpu-ask-<n> is answered in WORK/cpu-<n>:
# {"tree": clock ticks, "gui": clock ticks, "below": processes below the
# program, "pssKiB": their proportional set sizes added up, "unread": how
# many of them would not tell theirs} of the process WORK/program-pid.txt
# names (the ticks of children already reaped count for their parents, so
# processes that ended meanwhile still count).
#   tree_cpu.py WORK
import glob, json, os, sys, time


def ticks(stat_path, children_too):
    with open(stat_path) as f:
        text = f.read()
    fields = text[text.rindex(")") + 2:].split()
    # fields[0] is field 3 (state): utime, stime, cutime, cstime are 14 to 17.
    own = int(fields[11]) + int(fields[12])
    return own + (int(fields[13]) + int(fields[14]) if children_too else 0)


def tree(pid):
    parents = {}
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                text = f.read()
            parents.setdefault(int(text[text.rindex(")") + 2:].split()[1]), []).append(int(stat.split("/")[2]))
        except (OSError, ValueError, IndexError):
            pass
    found, open_ = [], [pid]
    while open_:
        each = open_.pop()
        found.append(each)
        open_.extend(parents.get(each, []))
    return found


def pss_kib(pid):
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    raise ValueError("no Pss")


def answer(work, ask):
    with open(os.path.join(work, "program-pid.txt")) as f:
        pid = int(f.read().strip())
    total = 0
    below = 0
    pss = 0
    unread = 0
    for each in tree(pid):
        try:
            total += ticks("/proc/%d/stat" % each, True)
        except (OSError, ValueError, IndexError):
            continue
        if each == pid:
            continue
        below += 1
        try:
            pss += pss_kib(each)
        except (OSError, ValueError):
            unread += 1
    gui = ticks("/proc/%d/task/%d/stat" % (pid, pid), False)
    n = ask.rsplit("-", 1)[1]
    with open(os.path.join(work, "cpu-%s.part" % n), "w") as f:
        json.dump({"tree": total, "gui": gui, "below": below, "pssKiB": pss, "unread": unread}, f)
    os.replace(os.path.join(work, "cpu-%s.part" % n), os.path.join(work, "cpu-%s" % n))
    os.remove(ask)


if __name__ == "__main__":
    work = sys.argv[1]
    while True:
        for ask in glob.glob(os.path.join(work, "cpu-ask-*")):
            answer(work, ask)
        time.sleep(0.02)
