#!/usr/bin/env python3
"""Two server instances and HAProxy on loopback ports, device sessions over HTTP through HAProxy, one
instance killed mid-run; checks what docs/scale-out.md promises and prints a JSON report. Run by
scripts/scale-out-demo.sh (and, in a small form, by the test suite); the stand-in ERP must be up with
its SYNC_ERP_* environment set.

  demo.py --source ROOT --server EXE [--sessions 100] [--steps 12] [--max-connections 10] [--kill-at 0.4]

Each device opens a session (no Pragma), then makes list calls, log calls carrying a unique token and
one order upload whose remark is its own token. A call answered 403 makes it open a new session and
make that call again; a 503 (the instance's connection limit, or no instance up yet) is tried again a
little later; a call left without an answer (its instance died under it) is tried again, except the
upload, which a device never sends twice (another instance cannot know whether it committed). Once the
calls made reach --kill-at of all of them, instance "a" is killed with SIGKILL.

Checks (each a line of "failures" when it does not hold; the exit status is 1 then):
- before the run, a session opened on each instance and called 20 times through the balancer, each
  call on a new connection with the Pragma written four ways, reaches its instance every time;
- every answer of a session carries that session's id, and every id starts with a known tag; only
  sessions of the killed instance, after the kill, are answered 403;
- each log token answered true is in the log of the instance its session's tag names, once, and in no
  other log;
- the devices of the killed instance got 403, opened a session on the other one and finished;
- each upload answered with an order code committed exactly once (its token in one COTACAO row with
  that code); one answered false, or not answered, committed at most once;
- the database never held more than 2 x --max-connections connections of the run's database that
  lived past a second (a health probe lives a few milliseconds; the raw most is reported too, and may
  exceed it by those probes only: at most 2 more);
- a session id with an unknown tag, with a forged one and with the dead instance's tag answer 403 as
  an expired session; a TCP device through HAProxy is answered, and the 4 TCP devices connected
  before the kill (on both instances) are answered after it, those of the dead one on a new
  connection;
- a delivery upload with a signature and a photo held inside its transaction on instance "a" (its
  photo row waits on a lock the demo holds) when "a" is killed leaves nothing: no answer, the
  delivery's rows as they were, no file under the names it was writing in the shared ERP folder (only
  the hidden temporaries of its staged files);
- no instance refused a login: the devices and the balancer's health check log in (the instances
  ask for USUARIO/SENHA);
- docs/scale-out.md shows the HAProxy configuration and map that ran, as they are.
"""
import argparse
import base64
import http.client
import json
import os
import pathlib
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import uuid

parser = argparse.ArgumentParser()
parser.add_argument("--source", required=True)
parser.add_argument("--server", required=True)
parser.add_argument("--sessions", type=int, default=100)
parser.add_argument("--steps", type=int, default=12, help="calls of each device besides its upload")
parser.add_argument("--max-connections", type=int, default=10, help="MAX_CONEXOES_BANCO of each instance")
parser.add_argument("--kill-at", type=float, default=0.4, help="share of all calls made when instance a is killed")
parser.add_argument("--keep", action="store_true", help="keep the work folder (its path is in the report)")
args = parser.parse_args()

SOURCE = pathlib.Path(args.source).resolve()
CLUSTER = SOURCE / "scripts/erp-cluster.sh"
BASE = "/datasnap/rest/TServerMethods1/"
LISTS = [BASE + "GetJSONListaModulo/x/x/T/0/0/", BASE + "GetJSONListaProduto/13%2F12%2F2026/1/I/1/20/"]
EXPIRED = b'{"SessionExpired":"Sess\xc3\xa3o expirada ou inexistente."}'
RUN = uuid.uuid4().hex[:8]
# The instances ask every caller to log in, the balancer's health check included.
USER, PASSWORD = "movel", "senha-" + RUN
AUTHORIZATION = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
TAGS = ("a", "b")
failures = []


def fail(text):
    failures.append(text)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def psql(database, sql):
    out = subprocess.run([str(CLUSTER), "psql", "-d", database, "-At", "-c", sql], capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f"psql failed: {out.stderr}")
    return out.stdout.strip()


def wait_http(port, path, deadline_s=60, process=None):
    deadline = time.monotonic() + deadline_s
    while time.monotonic() < deadline:
        try:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            conn.request("GET", path, headers={"Authorization": AUTHORIZATION})
            reply = conn.getresponse()
            reply.read()
            conn.close()
            if reply.status == 200:
                return True
        except OSError:
            pass
        if process is not None and process.poll() is not None:
            return False
        time.sleep(0.1)
    return False


class Instance:
    def __init__(self, tag, work, template_home, database_conn_port):
        self.tag = tag
        self.http = free_port()
        self.tcp = free_port()
        self.home = work / f"home-{tag}"
        shutil.copytree(template_home, self.home)
        config = self.home / "Korvylk32.dll"
        text = config.read_text(encoding="utf-8")
        text = re.sub(r"(?m)^PORTA_SINCRONISMO=.*$", f"PORTA_SINCRONISMO={self.http}", text)
        text += (f"\n[SERVICO]\nPORTA_TCP={self.tcp}\n\n[RPC]\nINSTANCIA={tag}\nENDERECO=127.0.0.1\n"
                 f"MAX_CONEXOES_BANCO={args.max_connections}\nBALANCEADORES=127.0.0.1\n"
                 f"USUARIO={USER}\nSENHA={PASSWORD}\n")
        config.write_text(text, encoding="utf-8")
        self.out = open(self.home / "stdout", "wb")
        self.process = subprocess.Popen([args.server, "--home", str(self.home)], stdin=subprocess.DEVNULL,
                                        stdout=self.out, stderr=subprocess.STDOUT, start_new_session=True)

    def log(self):
        text = ""
        for f in sorted((self.home / "LOG").glob("Log_*.txt")):
            text += f.read_text(encoding="utf-8", errors="replace")
        return text

    def stop(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def order_body(token):
    return json.dumps({"type": "utPedido.TListaPedido", "id": 1, "fields": {"FListaPedido": [{
        "type": "utPedido.TPedido", "id": 2, "fields": {
            "FCd_Cliente": "10", "FCd_Operador": "1", "FCd_Forma_Pagto": "1", "FCd_Tipo_Pagto": "1",
            "FTipo_Pedido": "C", "FCd_Estoque": "1", "FObservacao": token,
            "FItensPedido": [{"type": "utPedido.TItensPedido", "id": 3, "fields": {
                "FCd_Produto": "4701", "FQtd_Produto": "2", "FVl_Unitario": "106", "FCd_Contrato": "0"}}],
            "FItensPedidoServico": []}}]}})


lock = threading.Lock()
progress = {"calls": 0, "answered": 0}
answers = {}  # "<status> <start of the body>" -> count, every answer the devices got
killed = {"at": None, "tag": "a"}


class Device:
    def __init__(self, index, port):
        self.index = index
        self.port = port
        self.conn = None
        self.session = ""
        self.sessions = []        # every session id it held, in order
        self.logged = []          # (token, session id) answered true
        self.expired_after_kill = 0
        self.order_token = f"so-{RUN}-{index}"
        self.order = None         # "committed <code>", "refused", "no answer"
        self.errors = []
        self.finished = False

    def request(self, method, path, body=None):
        headers = {"Authorization": AUTHORIZATION}
        if self.session:
            # Half the devices spell the key as some clients do: the server and the balancer take any case.
            headers["Pragma"] = ("DSSession=" if self.index % 2 else "dssession=") + self.session
        if body is not None:
            headers["Content-Type"] = "text/plain;charset=UTF-8"
        if self.conn is None:
            self.conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            self.conn.request(method, path, body=body, headers=headers)
            reply = self.conn.getresponse()
            data = reply.read()
        except (OSError, http.client.HTTPException):
            self.conn.close()
            self.conn = None
            return None, b"", ""
        if reply.getheader("Connection", "").lower() == "close":
            self.conn.close()
            self.conn = None
        pragma = reply.getheader("Pragma") or ""
        match = re.search(r"dssession=([^,]+)", pragma)
        return reply.status, data, match.group(1) if match else ""

    def call(self, method, path, body=None, once=False):
        """The answer (status, body) of a call made until it is answered; once: the first outcome
        that leaves it unknown whether the call ran (no answer, 502) ends it."""
        for _ in range(400):
            status, data, session = self.request(method, path, body)
            with lock:
                progress["calls"] += 1
                kind = f"{status} {data[:60].decode('utf-8', 'replace')}" if status != 200 else "200"
                answers[kind] = answers.get(kind, 0) + 1
            if status == 200:
                with lock:
                    progress["answered"] += 1
                if not self.session:
                    self.session = session
                    self.sessions.append(session)
                    if session.split(".")[0] not in TAGS:
                        fail(f"device {self.index}: session id {session!r} has no known tag")
                elif session != self.session:
                    fail(f"device {self.index}: answered with session {session!r}, not its own {self.session!r}")
                return status, data
            if status == 403:
                if data != EXPIRED:
                    fail(f"device {self.index}: 403 answered {data[:100]!r}")
                if killed["at"] is not None and self.session.startswith(killed["tag"] + "."):
                    self.expired_after_kill += 1
                elif self.session:
                    fail(f"device {self.index}: session {self.session[:10]} of a live instance answered 403")
                self.session = ""
                continue
            if status is None or status == 502:
                if once:
                    return status, data
                time.sleep(0.05)
                continue
            if status == 503:
                time.sleep(0.1)
                continue
            self.errors.append(f"{status} {data[:120]!r}")
            return status, data
        self.errors.append("gave up after 400 tries")
        return None, b""

    def run(self, steps):
        upload_at = steps // 2
        for step in range(steps + 1):
            if step == upload_at:
                path = BASE + "%22SincronizarPedido%22/"
                status, data = self.call("POST", path, order_body(self.order_token), once=True)
                if status == 200:
                    result = json.loads(data).get("result", [])
                    self.order = f"committed {result[0]}" if result[-1:] == [True] else "refused"
                    if self.order == "refused":
                        self.errors.append(f"order refused: {data[:200]!r}")
                else:
                    self.order = "no answer"
            elif step % 3 == 0:
                token = f"so-{RUN}-{self.index}-{step}"
                status, data = self.call("GET", BASE + "P_Gera_Log/" + token + "/")
                if status == 200:
                    self.logged.append((token, self.session))
            else:
                self.call("GET", LISTS[step % len(LISTS)])
        self.finished = True


def sample_connections(database, stop, samples):
    sql = ("SELECT count(*), count(*) FILTER (WHERE backend_start < now() - interval '1 second') "
           f"FROM pg_stat_activity WHERE datname = '{database}' AND backend_type = 'client backend' "
           "AND application_name <> 'psql' "
           "AND pid <> pg_backend_pid()")
    while not stop.is_set():
        out = subprocess.run([str(CLUSTER), "psql", "-d", database, "-At", "-F", " ", "-c", sql],
                             capture_output=True, text=True)
        if out.returncode == 0 and out.stdout.strip():
            raw, aged = (int(v) for v in out.stdout.split())
            samples.append((raw, aged))
        time.sleep(0.05)


class HeldUpload:
    """A delivery upload to one instance, held inside its transaction: a session of the demo locks the
    photo table, so the upload waits on its photo row after staging its signature and photo."""

    DELIVERY = "9001"

    def __init__(self, database, port, uploads):
        self.database = database
        self.uploads = uploads / "Logistica"
        self.before = self.state()
        self.files_before = self.visible_files()
        self.locker = subprocess.Popen(
            [str(CLUSTER), "psql", "-d", database, "-c", "BEGIN", "-c", "LOCK TABLE logistica_foto IN EXCLUSIVE MODE",
             "-c", "SELECT pg_sleep(600)"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_for("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                      "WHERE c.relname = 'logistica_foto' AND l.mode = 'ExclusiveLock' AND l.granted")
        self.answer = "waiting"
        self.thread = threading.Thread(target=self.send, args=(port,), daemon=True)
        self.thread.start()
        self.wait_for(f"SELECT count(*) FROM pg_stat_activity WHERE datname = '{database}' "
                      "AND wait_event_type = 'Lock' AND query NOT LIKE '%pg_sleep%'")
        deadline = time.monotonic() + 30
        while not self.temporaries() and time.monotonic() < deadline:
            time.sleep(0.05)

    def wait_for(self, sql):
        deadline = time.monotonic() + 60
        while psql(self.database, sql) == "0":
            if time.monotonic() > deadline:
                raise SystemExit(f"the held upload did not reach: {sql}")
            time.sleep(0.05)

    def state(self):
        return psql(self.database, "SELECT status || '/' || COALESCE(imagem_assinatura, '') || '/' || "
                    f"(SELECT count(*) FROM logistica_foto WHERE cd_logistica = {self.DELIVERY}) "
                    f"FROM logistica WHERE cd_logistica = {self.DELIVERY}")

    def visible_files(self):
        return sorted(str(p.relative_to(self.uploads)) for p in self.uploads.rglob("*")
                      if p.is_file() and not p.name.startswith(".")) if self.uploads.exists() else []

    def temporaries(self):
        return sorted(p.name for p in self.uploads.rglob(".*.tmp-*")) if self.uploads.exists() else []

    def send(self, port):
        body = json.dumps({"type": "utLogistica.TListaLogistica", "id": 1, "fields": {"FListaLogistica": [{
            "type": "utLogistica.TLogistica", "id": 2, "fields": {
                "FCd_Logistica": self.DELIVERY, "FStatus": "F", "FCd_Transportadora": "1", "FCd_Retirada": "9901",
                "FAssinatura_Romaneio": "Maria", "FAssinatura_Imagem": "YXNzaW5hdHVyYQ==",
                "FDt_Entrega": "13/12/2026 10:00:00", "FItensLogistica": [],
                "FLogisticaFoto": [{"type": "utLogistica.TLogisticaFoto", "id": 4, "fields": {
                    "FFoto": "Zm90bw==", "FDt_Foto": "13/12/2026 10:00:00", "FTipo_Foto": "E"}}]}}]}})
        try:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
            conn.request("POST", BASE + "%22SincronizarLogistica%22/", body=body,
                         headers={"Authorization": AUTHORIZATION})
            reply = conn.getresponse()
            self.answer = f"{reply.status} {reply.read()[:100]!r}"
        except (OSError, http.client.HTTPException) as error:
            self.answer = "no answer: " + type(error).__name__

    def release(self):
        psql(self.database, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
             f"WHERE datname = '{self.database}' AND query LIKE '%pg_sleep(600)%' AND pid <> pg_backend_pid()")
        self.locker.wait(timeout=30)

    def check(self, report):
        self.thread.join(timeout=30)
        report["held_upload"] = {"answer": self.answer, "rows_before": self.before, "rows_after": self.state(),
                                 "temporaries_left": len(self.temporaries())}
        if not self.answer.startswith("no answer"):
            fail(f"the upload held on the killed instance was answered: {self.answer}")
        if self.state() != self.before:
            fail(f"the killed instance's upload changed delivery {self.DELIVERY}: {self.before} -> {self.state()}")
        if self.visible_files() != self.files_before:
            fail(f"the killed instance's upload left files: {self.files_before} -> {self.visible_files()}")


def tcp_frame(s, request):
    data = json.dumps(request).encode()
    s.sendall(struct.pack(">I", len(data)) + data)
    head = b""
    while len(head) < 4:
        chunk = s.recv(4 - len(head))
        if not chunk:
            return None
        head += chunk
    size = struct.unpack(">I", head)[0]
    body = b""
    while len(body) < size:
        chunk = s.recv(size - len(body))
        if not chunk:
            return None
        body += chunk
    return json.loads(body)


TCP_LIST = {"method": "TServerMethods1.GetJSONListaModulo", "params": ["x", "x", "T", 0, 0]}


class TcpDevice:
    """A device on the TCP transport through the balancer: one connection, logged in, one session."""

    def __init__(self, port):
        self.port = port
        self.reconnected = 0
        self.connect()

    def connect(self):
        self.socket = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        self.logged_in = tcp_frame(self.socket, {"auth": {"user": USER, "password": PASSWORD}}) == {"result": [True]}

    def call(self):
        """True when the list is answered; a connection lost with its instance is opened again once."""
        for attempt in range(2):
            try:
                answer = tcp_frame(self.socket, TCP_LIST)
            except OSError:
                answer = None
            if answer is not None:
                return self.logged_in and "result" in answer
            self.socket.close()
            if attempt == 0:
                self.reconnected += 1
                self.connect()
        return False


def tcp_call(port, request):
    """request's answer on a new connection that logs in first."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        if tcp_frame(s, {"auth": {"user": USER, "password": PASSWORD}}) != {"result": [True]}:
            return None
        return tcp_frame(s, request)


def affinity_probe(lb_port, instances, calls=20):
    """A session opened directly on each instance, then called through the balancer in the spellings
    devices use: every call must reach its instance (a call elsewhere is a 403). Run while both are up,
    with nothing else going on, where a balancer without affinity would send many of them astray."""
    astray = {}
    spellings = ("dssession={}", "DSSession={}", "dssession={},dssessionexpires=1200000", "foo=1, dssession={}")
    for instance in instances:
        direct = http.client.HTTPConnection("127.0.0.1", instance.http, timeout=30)
        direct.request("GET", BASE + "EchoString/x/", headers={"Authorization": AUTHORIZATION})
        reply = direct.getresponse()
        reply.read()
        session = re.search(r"dssession=([^,]+)", reply.getheader("Pragma") or "").group(1)
        direct.close()
        if not session.startswith(instance.tag + "."):
            fail(f"instance {instance.tag} gave the session id {session}")
        wrong = 0
        for n in range(calls):
            conn = http.client.HTTPConnection("127.0.0.1", lb_port, timeout=30)
            conn.request("GET", BASE + "EchoString/x/", headers={
                "Authorization": AUTHORIZATION, "Pragma": spellings[n % len(spellings)].format(session)})
            reply = conn.getresponse()
            reply.read()
            conn.close()
            wrong += reply.status != 200
        astray[instance.tag] = wrong
        if wrong:
            fail(f"{wrong} of {calls} calls of a session of instance {instance.tag} through the balancer went astray")
    return astray


def stranger(port, session):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    conn.request("GET", BASE + "EchoString/x/", headers={"Pragma": "dssession=" + session,
                                                         "Authorization": AUTHORIZATION})
    reply = conn.getresponse()
    body = reply.read()
    conn.close()
    return reply.status, body


def check_documented():
    """The configuration and map docs/scale-out.md shows are the files that run here."""
    doc = (SOURCE / "docs/scale-out.md").read_text(encoding="utf-8")
    blocks = re.findall(r"^```\n(.*?)^```$", doc, re.MULTILINE | re.DOTALL)
    for name in ("haproxy.cfg", "instances.map"):
        if (SOURCE / "scripts/scale-out" / name).read_text(encoding="utf-8") not in blocks:
            fail(f"docs/scale-out.md does not show scripts/scale-out/{name} as it is")


def main():
    check_documented()
    work = pathlib.Path(tempfile.mkdtemp(prefix="scale-out-"))
    database = f"scaleout_{os.getpid()}"
    instances, haproxy = [], None
    report = {"sessions": args.sessions, "instances": len(TAGS), "max_connections_per_instance": args.max_connections}
    try:
        subprocess.run([str(SOURCE / "scripts/demo-home.sh"), database, str(work), str(free_port())], check=True,
                       stdout=subprocess.DEVNULL)
        instances = [Instance(tag, work, work / "home", None) for tag in TAGS]
        for instance in instances:
            if not wait_http(instance.http, "/datasnap/rest/DSAdmin/GetPlatformName/", 90, instance.process):
                raise SystemExit(f"instance {instance.tag} did not start: {(instance.home / 'stdout').read_text()}")
        lb_http, lb_tcp = free_port(), free_port()
        env = dict(os.environ, SYNC_LB_ADDRESS="127.0.0.1", SYNC_LB_HTTP_PORT=str(lb_http),
                   SYNC_LB_HEALTH_AUTH=AUTHORIZATION,
                   SYNC_LB_TCP_PORT=str(lb_tcp), SYNC_LB_MAP=str(SOURCE / "scripts/scale-out/instances.map"))
        for instance in instances:
            env[f"SYNC_{instance.tag.upper()}_HTTP"] = f"127.0.0.1:{instance.http}"
            env[f"SYNC_{instance.tag.upper()}_TCP"] = f"127.0.0.1:{instance.tcp}"
        haproxy_out = open(work / "haproxy.out", "wb")
        haproxy = subprocess.Popen(["haproxy", "-db", "-f", str(SOURCE / "scripts/scale-out/haproxy.cfg")], env=env,
                                   stdin=subprocess.DEVNULL, stdout=haproxy_out, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        if not wait_http(lb_http, "/health", 30, haproxy):
            raise SystemExit(f"haproxy did not start: {(work / 'haproxy.out').read_text()}")

        report["affinity_probe_astray"] = affinity_probe(lb_http, instances)
        held = HeldUpload(database, instances[0].http, work / "uploads")
        report["held_upload_staged"] = len(held.temporaries())
        if not held.temporaries():
            fail("the held upload staged no file before the kill")

        # TCP devices connected before the kill: leastconn puts them on both instances.
        tcp_devices = [TcpDevice(lb_tcp) for _ in range(4)]
        if not all(device.call() for device in tcp_devices):
            fail("a TCP device through HAProxy was not answered before the kill")

        stop_sampling = threading.Event()
        samples = []
        sampler = threading.Thread(target=sample_connections, args=(database, stop_sampling, samples), daemon=True)
        sampler.start()

        devices = [Device(i, lb_http) for i in range(args.sessions)]
        threads = [threading.Thread(target=d.run, args=(args.steps,), daemon=True) for d in devices]
        started = time.monotonic()
        for t in threads:
            t.start()
        expected_calls = args.sessions * (args.steps + 1)
        while any(t.is_alive() for t in threads) and progress["answered"] < expected_calls * args.kill_at:
            time.sleep(0.01)
        killed["at"] = time.monotonic() - started
        victim = instances[0]
        victim.process.send_signal(signal.SIGKILL)
        victim.process.wait()
        held.release()
        for t in threads:
            t.join(timeout=600)
        report["run_seconds"] = round(time.monotonic() - started, 2)
        report["killed_instance_at_seconds"] = round(killed["at"], 2)
        time.sleep(1.5)  # the connections the pool keeps resting, past a second of age
        report["calls_made"] = progress["calls"]
        report["answers"] = dict(sorted(answers.items(), key=lambda item: -item[1]))
        stop_sampling.set()
        sampler.join()

        # After the kill: ids of every kind a device could send answer as an expired session.
        time.sleep(2.5)  # the balancer's check has marked the dead instance down
        for label, session in (("dead instance's tag", "a." + "0" * 32), ("unknown tag", "zz." + "0" * 32),
                               ("forged tag", "../b." + "0" * 32), ("live instance, unknown id", "b." + "f" * 32),
                               ("no tag", "0" * 32)):
            status, body = stranger(lb_http, session)
            report.setdefault("stranger_ids", {})[label] = status
            if status != 403 or body != EXPIRED:
                fail(f"{label} ({session}): {status} {body[:100]!r}")
        answer = tcp_call(lb_tcp, TCP_LIST)
        report["tcp_device"] = "answered" if answer and "result" in answer else repr(answer)[:200]
        if not answer or "result" not in answer:
            fail(f"the TCP device through HAProxy: {answer!r}")
        # Those on the dead instance connect again and go on.
        report["tcp_devices_answered_after_kill"] = sum(device.call() for device in tcp_devices)
        if report["tcp_devices_answered_after_kill"] != len(tcp_devices):
            fail("a TCP device connected before the kill did not go on after it")
        report["tcp_devices_reconnected"] = sum(device.reconnected for device in tcp_devices)
        if report["tcp_devices_reconnected"] == 0:
            fail("no TCP device was on the killed instance (leastconn put all 4 on the other)")

        held.check(report)

        # Every call of a session on the instance its tag names.
        logs = {instance.tag: instance.log() for instance in instances}
        for tag, text in logs.items():
            if "Autenticação recusada" in text:
                fail(f"instance {tag} refused a login (the devices' or the balancer's health check)")
        misplaced = 0
        for device in devices:
            for token, session in device.logged:
                tag = session.split(".")[0]
                found = {t: len(re.findall(re.escape(token) + r"\r?$", text, re.MULTILINE)) for t, text in logs.items()}
                if found.get(tag) != 1 or sum(found.values()) != 1:
                    misplaced += 1
                    fail(f"device {device.index}: token {token} of session {session[:10]} found {found}")
        report["log_tokens_checked"] = sum(len(d.logged) for d in devices)
        report["log_tokens_misplaced"] = misplaced

        # The killed instance's devices went on elsewhere.
        moved = [d for d in devices if d.expired_after_kill > 0]
        report["devices_moved_after_kill"] = len(moved)
        report["devices_finished"] = sum(d.finished for d in devices)
        if not moved:
            fail("no device of the killed instance got 403 after the kill")
        for d in moved:
            if not d.session.startswith("b."):
                fail(f"device {d.index} got 403 but did not go on on instance b: {d.session[:10]}")
        for d in devices:
            if not d.finished:
                fail(f"device {d.index} did not finish")
            for e in d.errors:
                fail(f"device {d.index}: {e}")

        # Every upload committed exactly once or not at all.
        rows = {}
        for line in psql(database, f"SELECT descricao, cd_cotacao FROM cotacao WHERE descricao LIKE '%so-{RUN}-%'").splitlines():
            text, code = line.rsplit("|", 1)
            token = text.rsplit(" - ", 1)[-1]
            rows.setdefault(token, []).append(code)
        outcomes = {"committed": 0, "refused": 0, "no answer": 0}
        for d in devices:
            kind = "committed" if (d.order or "").startswith("committed") else (d.order or "no answer")
            outcomes[kind] = outcomes.get(kind, 0) + 1
            stored = rows.get(d.order_token, [])
            if kind == "committed":
                if stored != [d.order.split(" ")[1]]:
                    fail(f"device {d.index}: answered {d.order}, the ERP holds {stored}")
            elif len(stored) > 1:
                fail(f"device {d.index}: answered {d.order}, the ERP holds {stored}")
        report["uploads"] = outcomes
        report["uploads_without_answer_committed"] = sum(
            1 for d in devices if (d.order or "no answer") != "refused" and not d.order.startswith("committed")
            and rows.get(d.order_token))

        raw = max((s[0] for s in samples), default=0)
        aged = max((s[1] for s in samples), default=0)
        report["connection_samples"] = len(samples)
        report["most_database_connections"] = raw
        report["most_database_connections_older_than_1s"] = aged
        limit = len(TAGS) * args.max_connections
        if aged > limit or raw > limit + len(TAGS):
            fail(f"the database held {aged} connections older than 1 s (raw {raw}); the limit is {limit}")
        if not samples:
            fail("no connection sample was taken")
    finally:
        if haproxy is not None and haproxy.poll() is None:
            haproxy.terminate()
            haproxy.wait(timeout=30)
        for instance in instances:
            instance.stop()
        subprocess.run([str(CLUSTER), "dropdb", database], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if args.keep:
            report["work"] = str(work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    report["failures"] = failures[:50]
    report["failure_count"] = len(failures)
    print(json.dumps(report, indent=2, ensure_ascii=False))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
