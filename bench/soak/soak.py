"""Drives the soak run: device sessions calling lists, echo and the log over HTTP, an anonymous client
from a second loopback address calling without a session header, database restarts, and the figures
at the end (see soak.sh and README.md)."""
import argparse
import http.client
import json
import os
import re
import subprocess
import threading
import time
import uuid

parser = argparse.ArgumentParser()
for name in ("port", "pid", "seconds", "sessions", "restart-every", "max-connections"):
    parser.add_argument("--" + name, type=int, required=True)
parser.add_argument("--home", required=True)
parser.add_argument("--cluster", required=True)
parser.add_argument("--flood-rate", type=float, default=50, help="anonymous calls per second (0: no flood)")
parser.add_argument("--flood-address", default="127.0.0.2", help="loopback address the anonymous client calls from")
parser.add_argument("--flood-window", type=int, default=30,
                    help="seconds the flood is on, then off, in turn (0: on the whole run)")
parser.add_argument("--restart-grace", type=float, default=5,
                    help="seconds after the database is back that still count as the restart")
args = parser.parse_args()

BASE = "/datasnap/rest/TServerMethods1/"
CALLS = [
    BASE + "EchoString/soak/",
    BASE + "GetJSONListaModulo/x/x/T/0/0/",
    BASE + "GetJSONListaProduto/13%2F12%2F2026/1/I/1/20/",
]
FLOOD_CALL = BASE + "EchoString/anonimo/"


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def connections_held():
    out = subprocess.run([args.cluster, "psql", "-d", "soak", "-At", "-c",
                          "SELECT count(*) FROM pg_stat_activity WHERE datname = 'soak' AND pid <> pg_backend_pid()"],
                         capture_output=True, text=True)
    return int(out.stdout.strip()) if out.returncode == 0 and out.stdout.strip().isdigit() else None


def metric(name):
    try:
        conn = http.client.HTTPConnection("127.0.0.1", args.port, timeout=10)
        conn.request("GET", "/metrics")
        text = conn.getresponse().read().decode("utf-8", "replace")
        conn.close()
    except (OSError, http.client.HTTPException):
        return None
    match = re.search(r"^" + re.escape(name) + r"(?:\{[^}]*\})? (\S+)$", text, re.MULTILINE)
    return float(match.group(1)) if match else None


def error_kind(status, body):
    return f"{status} {body[:80].decode('utf-8', 'replace')}"


lock = threading.Lock()
# Each device call: (start time, ok, kind, method name); summed up at the end.
device_calls = []
logged = []
flood = {"calls": 0, "answered": 0, "kinds": {}}
restarts = []  # (database stopped at, database back at)
stop = threading.Event()
started = time.time()


def flood_on(at):
    if args.flood_rate <= 0:
        return False
    if args.flood_window <= 0:
        return True
    return int((at - started) // args.flood_window) % 2 == 0


def device(index):
    session = ""
    conn = None
    n = 0
    while not stop.is_set():
        n += 1
        token = f"soak-{index}-{n}-{uuid.uuid4().hex[:8]}"
        path = BASE + "P_Gera_Log/" + token + "/" if n % 10 == 0 else CALLS[n % len(CALLS)]
        ok = False
        kind = "no answer"
        at = time.time()
        try:
            if conn is None:
                conn = http.client.HTTPConnection("127.0.0.1", args.port, timeout=60)
            headers = {"Pragma": "dssession=" + session} if session else {}
            conn.request("GET", path, headers=headers)
            reply = conn.getresponse()
            body = reply.read()
            pragma = reply.getheader("Pragma") or ""
            if "dssession=" in pragma:
                session = pragma.split("dssession=")[1].split(",")[0]
            ok = reply.status == 200 and b'"result"' in body
            kind = error_kind(reply.status, body)
            if ok and path.startswith(BASE + "P_Gera_Log/"):
                with lock:
                    logged.append(token)
        except (OSError, http.client.HTTPException) as e:
            kind = "no answer: " + type(e).__name__
            conn = None
        with lock:
            device_calls.append((at, ok, None if ok else kind, path[len(BASE):].split("/")[0]))
        time.sleep(0.05)


def anonymous(slots):
    """One of the anonymous client's threads: each call on its own connection from the second loopback
    address, without a session header, at the next free slot of the flood's rate."""
    while not stop.is_set():
        with lock:
            at = slots["next"]
            slots["next"] += 1.0 / args.flood_rate
        delay = at - time.time()
        if delay > 0:
            time.sleep(delay)
        if stop.is_set():
            return
        if not flood_on(at):
            continue
        kind = None
        try:
            conn = http.client.HTTPConnection("127.0.0.1", args.port, timeout=30,
                                              source_address=(args.flood_address, 0))
            conn.request("GET", FLOOD_CALL)
            reply = conn.getresponse()
            body = reply.read()
            conn.close()
            if not (reply.status == 200 and b'"result"' in body):
                kind = error_kind(reply.status, body)
        except (OSError, http.client.HTTPException) as e:
            kind = "no answer: " + type(e).__name__
        with lock:
            flood["calls"] += 1
            if kind is None:
                flood["answered"] += 1
            else:
                flood["kinds"][kind] = flood["kinds"].get(kind, 0) + 1


rss_start = rss_kib(args.pid)
threads = [threading.Thread(target=device, args=(i,), daemon=True) for i in range(args.sessions)]
if args.flood_rate > 0:
    slots = {"next": time.time()}
    threads += [threading.Thread(target=anonymous, args=(slots,), daemon=True) for _ in range(4)]
for thread in threads:
    thread.start()

next_restart = started + args.restart_every
next_rss = started + 60
rss_per_minute = []
connection_samples = 0
samples_above_setting = 0
most_connections = 0
while time.time() - started < args.seconds:
    held = connections_held()
    if held is not None:
        connection_samples += 1
        most_connections = max(most_connections, held)
        samples_above_setting += held > args.max_connections
    if time.time() >= next_rss:
        rss_per_minute.append(rss_kib(args.pid))
        next_rss += 60
    if time.time() >= next_restart:
        down = time.time()
        subprocess.run([args.cluster, "stop"], capture_output=True)
        time.sleep(2)
        subprocess.run([args.cluster, "start"], capture_output=True)
        restarts.append((down, time.time()))
        next_restart = time.time() + args.restart_every
    time.sleep(1)
stop.set()
for thread in threads:
    thread.join(timeout=70)
ended = time.time()

time.sleep(1)
log_text = ""
log_folder = os.path.join(args.home, "LOG")
for name in os.listdir(log_folder):
    with open(os.path.join(log_folder, name), encoding="utf-8", errors="replace") as log:
        log_text += log.read()
# Each logged token is unique: count them in one pass over the log.
seen = {}
for match in re.finditer(r"soak-\d+-\d+-[0-9a-f]{8}", log_text):
    seen[match.group(0)] = seen.get(match.group(0), 0) + 1
missing = sum(1 for token in logged if seen.get(token, 0) == 0)
doubled = sum(1 for token in logged if seen.get(token, 0) > 1)


def during_restart(at):
    return any(down <= at <= back + args.restart_grace for down, back in restarts)


def top(kinds, n=10):
    return dict(sorted(kinds.items(), key=lambda item: -item[1])[:n])


# Device calls outside the restarts, split by whether the flood was on when they started: errors, and
# errors other than the documented 503s (database connections or sessions at their limit).
phases = {"with_flood": [0, 0, 0], "without_flood": [0, 0, 0]}
kinds_outside, kinds_during = {}, {}
errors = errors_during = 0
for at, ok, kind, method in device_calls:
    restart = during_restart(at)
    if not ok:
        errors += 1
        errors_during += restart
        bucket = kinds_during if restart else kinds_outside
        bucket[method + ": " + kind] = bucket.get(method + ": " + kind, 0) + 1
    if not restart:
        phase = phases["with_flood" if flood_on(at) else "without_flood"]
        phase[0] += 1
        phase[1] += not ok
        phase[2] += not ok and not kind.startswith("503 ")


def rate(phase):
    calls, failed, other = phase
    return {"calls": calls, "errors": failed, "error_rate": round(failed / calls, 6) if calls else None,
            "errors_other_than_503": other, "error_rate_other_than_503": round(other / calls, 6) if calls else None}


print(json.dumps({
    "seconds": round(ended - started),
    "sessions": args.sessions,
    "device_calls": len(device_calls),
    "device_calls_answered": len(device_calls) - errors,
    "device_errors": errors,
    "device_errors_during_restarts": errors_during,
    "device_errors_by_kind_outside_restarts": top(kinds_outside),
    "device_errors_by_kind_during_restarts": top(kinds_during),
    "device_error_rate_outside_restarts": {name: rate(phase) for name, phase in phases.items()},
    "anonymous_flood": {
        "address": args.flood_address,
        "calls_per_second_asked": args.flood_rate,
        "on_off_window_seconds": args.flood_window,
        "calls": flood["calls"],
        "answered": flood["answered"],
        "errors_by_kind": top(flood["kinds"]),
    },
    "sessions_evicted": metric("sync_sessions_evicted_total"),
    "database_restarts": len(restarts),
    "restart_seconds": [round(back - down, 1) for down, back in restarts],
    "database_connection_setting": args.max_connections,
    "most_database_connections_held": most_connections,
    "connection_samples_above_setting": samples_above_setting,
    "connection_samples": connection_samples,
    "server_rss_kib_start": rss_start,
    "server_rss_kib_every_minute": rss_per_minute,
    "server_rss_kib_end": rss_kib(args.pid),
    "log_lines_expected": len(logged),
    "log_lines_found_once": len(logged) - missing - doubled,
    "log_lines_missing": missing,
    "log_lines_doubled": doubled,
}, indent=2, ensure_ascii=False))
