#!/usr/bin/env python3
"""Judges the program's scan mode against every zam-plugins module: the
classes the program's child reports must be the ones the module's own
factory gives when this script asks it directly (ctypes, the factory's
first two interfaces, nothing of ours).

usage: zam_scan_judge.py <kavren> [folder]   exit 77 when no module is there
"""
import ctypes
import json
import os
import subprocess
import sys
import tempfile

IID_FACTORY2 = bytes.fromhex("0007B650F24B4C0BA464EDB9F00B2ABB")


class PFactoryInfo(ctypes.Structure):
    _fields_ = [("vendor", ctypes.c_char * 64), ("url", ctypes.c_char * 256),
                ("email", ctypes.c_char * 128), ("flags", ctypes.c_int32)]


class PClassInfo2(ctypes.Structure):
    _fields_ = [("cid", ctypes.c_ubyte * 16), ("cardinality", ctypes.c_int32),
                ("category", ctypes.c_char * 32), ("name", ctypes.c_char * 64),
                ("classFlags", ctypes.c_uint32), ("subCategories", ctypes.c_char * 128),
                ("vendor", ctypes.c_char * 64), ("version", ctypes.c_char * 64),
                ("sdkVersion", ctypes.c_char * 64)]


def method(obj, slot, restype, *argtypes):
    table = ctypes.cast(obj, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
    function = ctypes.CFUNCTYPE(restype, ctypes.c_void_p, *argtypes)(table[slot])
    return lambda *args: function(obj, *args)


def judge(library):
    lib = ctypes.CDLL(library)
    lib.ModuleEntry.argtypes = [ctypes.c_void_p]
    lib.ModuleEntry.restype = ctypes.c_bool
    if not lib.ModuleEntry(lib._handle):
        raise SystemExit(library + ": ModuleEntry failed")
    lib.GetPluginFactory.restype = ctypes.c_void_p
    factory = lib.GetPluginFactory()
    info = PFactoryInfo()
    method(factory, 3, ctypes.c_int32, ctypes.POINTER(PFactoryInfo))(ctypes.byref(info))
    second = ctypes.c_void_p()
    iid = ctypes.create_string_buffer(IID_FACTORY2, 16)
    if method(factory, 0, ctypes.c_int32, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p))(iid, ctypes.byref(second)) != 0:
        raise SystemExit(library + ": no second factory interface")
    count = method(factory, 4, ctypes.c_int32)()
    classes = []
    for i in range(count):
        c = PClassInfo2()
        method(second.value, 7, ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(PClassInfo2))(i, ctypes.byref(c))
        text = lambda b: b.decode("utf-8", "replace")
        classes.append({"name": text(c.name), "category": text(c.category), "uid": bytes(c.cid).hex().upper(),
                        "vendor": text(c.vendor) or text(info.vendor), "subCategories": text(c.subCategories),
                        "version": text(c.version), "sdkVersion": text(c.sdkVersion)})
    return classes


def scan(kavren, bundle, home):
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": home, "QT_QPA_PLATFORM": "minimal"}
    out = subprocess.run([kavren, "--vst-scan=" + bundle], env=env, capture_output=True, timeout=20)
    if out.returncode != 0:
        raise SystemExit(bundle + ": the scan mode ended with %d" % out.returncode)
    text = out.stdout.decode("utf-8", "replace")
    if text.count("@@KVNVST@@") != 1:
        raise SystemExit(bundle + ": not one answer: " + text[:300])
    return json.loads(text.split("@@KVNVST@@", 1)[1].split("\n", 1)[0])


def main():
    kavren = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else "/usr/lib/vst3"
    bundles = sorted(os.path.join(folder, b) for b in os.listdir(folder) if b.startswith("Za") and b.endswith(".vst3")) \
        if os.path.isdir(folder) else []
    if not bundles:
        print("SKIP: no zam-plugins modules in " + folder)
        return 77
    with tempfile.TemporaryDirectory() as home:
        for bundle in bundles:
            stem = os.path.basename(bundle)[:-5]
            library = os.path.join(bundle, "Contents", "x86_64-linux", stem + ".so")
            expected = subprocess.run([sys.executable, __file__, "--judge", library], capture_output=True, check=True)
            want = json.loads(expected.stdout)
            answer = scan(kavren, bundle, home)
            got = [{k: c[k] for k in want[0]} for c in answer["classes"]] if want else answer["classes"]
            if not answer["ok"] or answer["method"] != "inprocess" or got != want:
                print("%s:\n  program: %s\n  module:  %s" % (bundle, json.dumps(answer), json.dumps(want)))
                return 1
            print("%s: %d classes as the module gives them" % (stem, len(want)))
        if os.listdir(home):
            print("the scan mode left files in its home: %s" % os.listdir(home))
            return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--judge":
        print(json.dumps(judge(sys.argv[2])))
        sys.exit(0)
    sys.exit(main())
