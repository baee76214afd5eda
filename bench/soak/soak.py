"""Drives the soak run: device sessions calling lists, echo and the log over HTTP, database restarts,
and the figures at the end (see soak.sh)."""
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
args = parser.parse_args()

BASE = "/datasnap/rest/TServerMethods1/"
CALLS = [
    BASE + "EchoString/soak/",
    BASE + "GetJSONListaModulo/x/x/T/0/0/",
    BASE + "GetJSONListaProduto/13%2F12%2F2026/1/I/1/20/",
]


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


lock = threading.Lock()
stats = {"calls": 0, "errors": 0, "errors_while_down": 0, "recovered": 0, "logged": [], "kinds": {}}
database_down = threading.Event()
stop = threading.Event()


def device(index):
    session = ""
    failing = False
    conn = None
    n = 0
    while not stop.is_set():
        n += 1
        token = f"soak-{index}-{n}-{uuid.uuid4().hex[:8]}"
        path = BASE + "P_Gera_Log/" + token + "/" if n % 10 == 0 else CALLS[n % len(CALLS)]
        ok = False
        kind = "no answer"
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
            kind = f"{reply.status} {body[:80].decode('utf-8', 'replace')}"
            if ok and path.startswith(BASE + "P_Gera_Log/"):
                with lock:
                    stats["logged"].append(token)
        except (OSError, http.client.HTTPException):
            conn = None
        with lock:
            stats["calls"] += 1
            if not ok:
                stats["errors"] += 1
                name = path[len(BASE):].split("/")[0]
                stats["kinds"][name + ": " + kind] = stats["kinds"].get(name + ": " + kind, 0) + 1
                if database_down.is_set():
                    stats["errors_while_down"] += 1
            elif failing:
                stats["recovered"] += 1
        failing = not ok
        time.sleep(0.05)


rss_start = rss_kib(args.pid)
threads = [threading.Thread(target=device, args=(i,), daemon=True) for i in range(args.sessions)]
for thread in threads:
    thread.start()

started = time.time()
next_restart = started + args.restart_every
most_connections = 0
restarts = 0
while time.time() - started < args.seconds:
    held = connections_held()
    if held is not None:
        most_connections = max(most_connections, held)
    if time.time() >= next_restart:
        database_down.set()
        subprocess.run([args.cluster, "stop"], capture_output=True)
        time.sleep(2)
        subprocess.run([args.cluster, "start"], capture_output=True)
        database_down.clear()
        restarts += 1
        next_restart = time.time() + args.restart_every
    time.sleep(1)
stop.set()
for thread in threads:
    thread.join(timeout=70)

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
lost = [token for token in stats["logged"] if seen.get(token, 0) != 1]

print(json.dumps({
    "seconds": args.seconds,
    "sessions": args.sessions,
    "calls": stats["calls"],
    "errors": stats["errors"],
    "errors_while_database_down": stats["errors_while_down"],
    "sessions_recovered_after_an_error": stats["recovered"],
    "database_restarts": restarts,
    "most_database_connections_held": most_connections,
    "connection_setting": args.max_connections,
    "server_rss_kib_start": rss_start,
    "server_rss_kib_end": rss_kib(args.pid),
    "log_lines_written": len(stats["logged"]),
    "log_lines_lost": len(lost),
    "errors_by_kind": dict(sorted(stats["kinds"].items(), key=lambda item: -item[1])[:8]),
}, indent=2, ensure_ascii=False))
