#!/usr/bin/env python3
"""The commands and quotes of a developer guide, checked on this tree.

    first_change.py GUIDE SOURCE_DIR BINARY_DIR WORK

Every line of a ```sh block runs, in order, with bash from a folder that
stands for the top of a clone (SOURCE_DIR's entries, with `build` leading to
BINARY_DIR), as in one shell: a line that fails, a ctest that ran no test,
a line that leaves the shell in another folder, and a file the lines leave
in the top folder fail the check. Each ```<language> from <path> block must
stand word for word in that file of SOURCE_DIR, white space aside; a quote
that ends a table ("};") holds too when the table has grown rows after the
quoted ones. Every path the guide names in backquotes must exist (in the
tree or, once the commands ran, its build). Run after the build (as ctest
is), its build commands change nothing.
"""
import os
import re
import shutil
import subprocess
import sys

guide, source, binary, work = sys.argv[1:5]
text = open(guide, encoding="utf-8").read()
faults = []

blocks = re.findall(r"^```([^\n]*)\n(.*?)^```$", text, re.S | re.M)
commands = [line for info, body in blocks if info.strip() == "sh" for line in body.splitlines() if line.strip()]
quotes = [(m.group(1), body) for info, body in blocks for m in [re.fullmatch(r"\w+ from (\S+)", info.strip())] if m]
if not commands or not quotes:
    sys.exit(f"{guide}: no ```sh block or no quoted block")

def spaced(text):
    """The text as a pattern whose white space matches any white space."""
    return r"\s+".join(re.escape(word) for word in text.split())


def holds(held, quote):
    quote = quote.strip()
    if re.search(spaced(quote), held):
        return True
    # A table quoted to its end: the rows quoted, then any rows added, then its close.
    close = re.fullmatch(r"(.*\})(\s*\};)", quote, re.S)
    return bool(close) and re.search(spaced(close.group(1)) + r"(\s*,\s*\{[^{};]*\})*\s*,?\s*\};", held) is not None


for path, body in quotes:
    try:
        held = open(os.path.join(source, path), encoding="utf-8").read()
    except OSError as error:
        faults.append(f"the quote from {path}: {error.strerror}")
        continue
    if not holds(held, body):
        faults.append(f"{path} no longer holds the quoted lines:\n{body}")

clone = os.path.join(work, "clone")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(clone)
os.makedirs(os.path.join(work, "tmp"))
# A data folder the guide starts the program in gets the e2e runs'
# settings (its servers off), so that the run listens on no fixed port
# beside the tests running with it.
for folder in set(re.findall(r"--user-data /tmp/(\S+)", text)):
    os.makedirs(os.path.join(work, "tmp", folder))
    shutil.copy(os.path.join(source, "tests/e2e/settings.json"), os.path.join(work, "tmp", folder, "settings.json"))
for entry in os.listdir(source):
    if entry not in ("build", ".git"):
        os.symlink(os.path.join(source, entry), os.path.join(clone, entry))
os.symlink(binary, os.path.join(clone, "build"))
top = set(os.listdir(clone))
where = os.path.join(work, "where")
if not faults:
    cwd = clone
    for line in commands:
        line = line.replace(" /tmp/", f" {work}/tmp/")  # the guide's scratch files, kept in WORK
        print(f"---- {line}", flush=True)
        # As one shell: the next line starts where this one left it.
        script = f'{line}\nrc=$?; pwd -P > "{where}"; exit $rc'
        run = subprocess.run(["bash", "-c", script], cwd=cwd, capture_output=True, text=True, timeout=900)
        output = run.stdout + run.stderr
        print(output[-4000:], flush=True)
        if os.path.exists(where):
            cwd = open(where).read().strip()
        if run.returncode != 0:
            faults.append(f"\"{line}\" failed ({run.returncode})")
        elif "ctest" in line and ("No tests were found" in output or "Total Tests: 0" in output):
            faults.append(f"\"{line}\" ran no test")
        if os.path.realpath(cwd) != os.path.realpath(clone):
            faults.append(f"\"{line}\" leaves the shell in {cwd}, not the top of the clone")
            cwd = clone
    for entry in sorted(set(os.listdir(clone)) - top):
        faults.append(f"the commands left `{entry}` in the top folder")

# Paths in backquotes from the top of the clone (a folder and a file with
# its extension, or a folder ending in a slash); <placeholders> stand for
# any name and are left out, as are paths inside a run's folder.
for path in sorted(set(re.findall(r"`((?:[a-z0-9_]+/)+(?:[a-z0-9_.-]+\.[a-z]+)?)`", text))):
    top = path.split("/")[0]
    if os.path.exists(os.path.join(clone, top)) and not os.path.exists(os.path.join(clone, path)):
        faults.append(f"the guide names `{path}`, which neither this tree nor its build holds")

if faults:
    print("\n".join(faults), file=sys.stderr)
    sys.exit(1)
print(f"{os.path.basename(guide)}: {len(commands)} commands ran, {len(quotes)} quotes hold")
