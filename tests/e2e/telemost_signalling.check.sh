#!/bin/bash
# After telemost_signalling.js: what the fake API and media server saw, and
# what the trace logged.
set -eu
/usr/bin/python3 - "$WORK" "$(dirname "${BASH_SOURCE[0]}")/meet/telemost_hello.json" <<'PY'
import json, re, sys
work, golden = sys.argv[1], sys.argv[2]
fails = []
def expect(ok, what):
    if not ok:
        fails.append(what)
def lines(name):
    return [json.loads(l) for l in open(work + "/" + name) if l.strip()]
UUID = r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"

api = lines("telemost-api.jsonl")
path = ("/telemost_front/v2/telemost/conferences/https%3A%2F%2Ftelemost.yandex.ru%2Fj%2F12345678901/connection"
        "?next_gen_media_platform_allowed=true&display_name=Kavren&waiting_room_supported=true")
meeting = [e for e in api if e["path"] == path]
expect(len(meeting) == 2, "two requests for the meeting: %s" % [e["path"] for e in api])
seven = ["content-type", "client-instance-id", "x-telemost-client-version", "idempotency-key", "origin", "referer",
         "user-agent"]
for e in api:
    names = [k.lower() for k, _ in e["headers"] if k.lower() in seven]
    expect(names == seven, "the seven headers in order: %s" % e["headers"])
    h = {k.lower(): v for k, v in e["headers"]}
    expect(h.get("content-type") == "application/json" and h.get("x-telemost-client-version") == "3.2.7"
           and h.get("origin") == "https://telemost.yandex.ru" and h.get("referer") == "https://telemost.yandex.ru/"
           and h.get("user-agent", "").endswith("Chrome/140.0.0.0 Safari/537.36 Kavren"), "header values: %s" % h)
    expect(re.fullmatch(UUID, h.get("client-instance-id", "")) and re.fullmatch(UUID, h.get("idempotency-key", "")),
           "lower-case UUIDs: %s" % h)
ids = {dict((k.lower(), v) for k, v in e["headers"])["client-instance-id"] for e in api}
keys = [dict((k.lower(), v) for k, v in e["headers"])["idempotency-key"] for e in api]
expect(len(ids) == 1, "one client instance id: %s" % ids)
expect(len(set(keys)) == len(keys), "a new idempotency key per request")
expect(any("%2Fj%2F404404404/connection?" in e["path"] for e in api), "the bare number as a link")

ws = lines("telemost-ws.jsonl")
opens = [e for e in ws if "open" in e]
expect(len(opens) == 3, "three WebSockets: %s" % opens)
for o in opens:
    expect(["Origin", "https://telemost.yandex.ru"] in o["headers"], "Origin on the upgrade: %s" % o["headers"])

def conn(n):
    return [e for e in ws if e.get("conn") == n]
first = conn(1)
ins = [(e, json.loads(e["in"])) for e in first if "in" in e]
hello = [m for _, m in ins if "hello" in m]
expect(len(hello) == 1, "one hello")
if hello:
    h = hello[0]["hello"]
    g = json.load(open(golden))
    expect(re.fullmatch(UUID, h.get("sdkInitializationId", "")), "a greeting id")
    expect(isinstance(h["sdkInfo"].get("hwConcurrency"), int) and h["sdkInfo"]["hwConcurrency"] >= 1, "threads")
    g["sdkInitializationId"] = h.get("sdkInitializationId")
    g["sdkInfo"]["hwConcurrency"] = h["sdkInfo"].get("hwConcurrency")
    expect(h == g, "the greeting as the golden one:\n%s" % json.dumps(h, sort_keys=True))
    expect(len(h["capabilitiesOffer"]) == 35, "35 capabilities")
    raw = [e["in"] for e in first if "in" in e and '"hello"' in e["in"]][0]
    expect(" " not in raw.replace("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko)"
                                  " Chrome/140.0.0.0 Safari/537.36 Kavren", ""), "compact: " + raw[:200])
    expect(raw == json.dumps(json.loads(raw), sort_keys=True, separators=(",", ":"), ensure_ascii=False), "sorted keys")

# The acknowledgement of the greeting comes before anything else.
at = next(i for i, e in enumerate(first) if "out" in e and '"serverHello"' in e["out"])
uid = json.loads(first[at]["out"])["uid"]
after = [e for e in first[at + 1:] if "in" in e]
expect(after and after[0]["in"] == '{"ack":{"status":{"code":"OK"}},"uid":"%s"}' % uid,
       "the greeting acknowledged first: %s" % after[:1])
pings = [e["t"] for e, m in ins if "ping" in m]
# A ping every second on average: one held back by a busy machine shortens
# the gap after it, so single gaps say little.
gaps = [b - a for a, b in zip(pings, pings[1:])]
expect(len(pings) >= 3 and 0.8 < (pings[-1] - pings[0]) / len(gaps) < 1.3 and min(gaps) > 0.1,
       "a ping every second: %s" % gaps)
answers = [m["subscriberSdpAnswer"] for _, m in ins if "subscriberSdpAnswer" in m]
expect(answers and answers[0]["pcSeq"] == 7, "the answer carries pcSeq 7")
candidates = [m["webrtcIceCandidate"] for _, m in ins if "webrtcIceCandidate" in m]
subscriber = [c for c in candidates if c["target"] == "SUBSCRIBER"]
expect(subscriber and all(c["pcSeq"] == 7 and c["sdpMlineIndex"] == 0 and c["candidate"].startswith("candidate:")
                          and c["usernameFragment"] for c in subscriber), "subscriber candidates: %s" % subscriber[:2])
expect(any(e.get("subscriber") == "connected" for e in first), "aiortc's subscriber connection connected")
expect(any("leaveRoom" in m for _, m in ins), "the first session left the room")
slots = [m["setSlots"] for _, m in ins if "setSlots" in m]
expect(slots and slots[0]["key"] == 1 and len(slots[0]["slots"]) == 4, "the first setSlots: %s" % slots[:1])

out = open(work + "/output.txt").read() + open(work + "/errors.txt").read()
traced = [l for l in out.splitlines() if "Telemost <<" in l]
expect(any("serverHello" in l for l in traced), "the greeting traced")
expect(all('"credential":"turn-secret"' not in l for l in traced), "TURN credentials blanked")
expect(any('"credential":""' in l for l in traced), "the blanked credential shows")
expect("turn-secret" not in out and "secret-credentials" not in out, "no secret in the log")
expect(not any("Telemost >>" in l and '"ping"' in l for l in out.splitlines()), "pings are not traced")
expect(not any("Telemost <<" in l and '"ack"' in l for l in out.splitlines()), "acknowledgements are not traced")
expect("the default route is a VPN tunnel" not in out, "no VPN without a tunnel")
if fails:
    print("\n".join(fails))
    sys.exit(1)
print("telemost_signalling: the fakes saw what they should")
PY
