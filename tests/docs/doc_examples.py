#!/usr/bin/env python3
"""Runs every shell example of README.md and docs/*.md that calls the server, against the demo.

The demo is made as scripts/demo.sh makes it (scripts/demo-home.sh: the demo data in a database of
its own, a plain configuration file) and the built server serves it on a free port. Each fenced
``sh`` block that runs curl is run as the reader would paste it into a fresh shell: bash with
``set -u``, nothing of the test's environment (so a block must set every variable it uses), the
demo's addresses (127.0.0.1:8211, localhost:8211, TCP 127.0.0.1 19212) and state folder (.state/demo)
replaced by this run's. A block that runs an example client (``python3 - ... <<'EOF'``) must end well
and write nothing on standard error. Every curl call must answer as its line's comment says:

- a comment that starts with an HTTP status (``# 500 ...``, ``# 404: ...``, ``# refused: 500``)
  names the status; any other call must answer 200;
- JSON in the comment (``{"result":[true]}``) and quoted text (``"FQtd_Registro":"2"``, ``"21"``) must
  appear in the answer.

The comment is the one at the end of the call's (last) line, or else a comment line right below it
that starts with an answer (a status, JSON or quoted text).

A block preceded by the line ``<!-- not run on the demo -->`` (production examples) is left out.

  doc_examples.py SOURCE_DIR SERVER_EXECUTABLE [DOC ...]     (the stand-in ERP's SYNC_ERP_* set)
"""
import os
import pathlib
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP_MARK = "<!-- not run on the demo -->"
FENCE = re.compile(r"^```(\w*)\s*$")
CURL = re.compile(r"(^|[\s;|(`])curl\s")
# Blocks that run an example client of their own (a here-document for python3).
CLIENT = re.compile(r"^python3 - .*<<")
STATUS = re.compile(r"^(?:[^:\"{]*:\s*)?([245]\d\d)\b")
JSON = re.compile(r"\{.*\}")
QUOTED = re.compile(r'"[^"]*"(?::"[^"]*")?')
ANSWER_BELOW = re.compile(r'^#\s*([245]\d\d\b|\{|")')

# Every curl call of a block leaves its script line, its status and its answer in $DOC_CALLS.
PRELUDE = r"""set -u
curl() {
  local line=${BASH_LINENO[0]} record
  record=$(mktemp "$DOC_CALLS/call.XXXXXX")
  echo "$line" >"$record.line"
  command curl "$@" -w '%{stderr}%{http_code}' 2>"$record.status" | tee "$record.body"
}
"""


def shell_blocks(path):
    """(first line number, lines) of each sh block that calls curl."""
    lines = path.read_text(encoding="utf-8").splitlines()
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        end = i + 1
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        previous = next((l for l in reversed(lines[:i]) if l.strip()), "")
        body = lines[i + 1:end]
        if fence.group(1) in ("sh", "bash") and previous.strip() != SKIP_MARK and any(
                CURL.search(l) or CLIENT.match(l) for l in body):
            yield i + 2, body
        i = end + 1


def comment(line):
    match = re.search(r"\s#\s+(.*)$", line)
    return match.group(1) if match else ""


def expectation(text):
    """(status, fragments) a call's comment asks for."""
    status = STATUS.match(text)
    fragments = JSON.findall(text)
    rest = JSON.sub("", text)
    fragments += QUOTED.findall(rest)
    return (int(status.group(1)) if status else 200), fragments


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Demo:
    def __init__(self, source, server, work):
        self.port = free_port()
        self.state = work / "state"
        self.database = f"docs_{os.getpid()}"
        self.source = source
        subprocess.run([source / "scripts/demo-home.sh", self.database, self.state, str(self.port)],
                       check=True, stdout=subprocess.DEVNULL)
        with open(self.state / "home/Korvylk32.dll", "a", encoding="utf-8") as config:
            self.tcp_port = free_port()
            config.write(f"\n[SERVICO]\nPORTA_TCP={self.tcp_port}\n")
        self.server = server
        self.errors = open(work / "server.err", "w+b")
        self.process = None

    def start(self):
        """The server anew for each document: every call without a session id opens a session that
        holds a database connection for a minute, and one document's calls are what a reader runs at once."""
        self.process = subprocess.Popen([self.server, "--home", self.state / "home"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.errors, start_new_session=True)
        deadline = time.monotonic() + 90
        while True:
            try:
                urllib.request.urlopen(
                    f"http://127.0.0.1:{self.port}/datasnap/rest/DSAdmin/GetPlatformName/", timeout=5).read()
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.errors.seek(0)
                    raise SystemExit(f"the demo server did not start: {self.errors.read().decode()}")
                time.sleep(0.1)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process = None

    def drop(self):
        self.stop()
        subprocess.run([self.source / "scripts/erp-cluster.sh", "dropdb", self.database],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def localise(self, text):
        for address in ("127.0.0.1:8211", "localhost:8211"):
            text = text.replace(address, f"127.0.0.1:{self.port}")
        text = text.replace("127.0.0.1 19212", f"127.0.0.1 {self.tcp_port}")
        return text.replace(".state/demo", str(self.state))


def run_block(demo, doc, first, body, work):
    """The failures of one block, each naming the document's line."""
    calls = work / f"calls-{doc.stem}-{first}"
    calls.mkdir()
    script = PRELUDE + demo.localise("\n".join(body)) + "\nexit 0\n"
    offset = PRELUDE.count("\n")
    environment = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": str(work), "LANG": "C.UTF-8",
                   "DOC_CALLS": str(calls)}
    run = subprocess.run(["bash", "-c", script, doc.name], cwd=work, env=environment, capture_output=True,
                         timeout=120)
    failures = []
    where = f"{doc.name}:{first}"
    if run.returncode != 0 or run.stderr:
        failures.append(f"{where}: the block failed ({run.returncode}): {run.stderr.decode(errors='replace')}")
    called = set()
    for record in sorted(calls.glob("call.??????")):
        line = first + int((record.parent / (record.name + ".line")).read_text()) - offset - 1
        called.add(line)
        status = int((record.parent / (record.name + ".status")).read_text() or 0)
        answer = (record.parent / (record.name + ".body")).read_text(encoding="utf-8", errors="replace")
        # A call continued over several lines carries its comment on its last line.
        last = line
        while body[last - first].rstrip().endswith("\\") and last - first + 1 < len(body):
            last += 1
        said = comment(body[last - first])
        below = body[last - first + 1].strip() if last - first + 1 < len(body) else ""
        if not said and ANSWER_BELOW.match(below):
            said = below.lstrip("#").strip()
        wanted_status, fragments = expectation(said)
        if status != wanted_status:
            failures.append(f"{doc.name}:{line}: status {status}, the document says {wanted_status}: {answer[:300]}")
        for fragment in fragments:
            if fragment not in answer:
                failures.append(f"{doc.name}:{line}: {fragment} not in the answer: {answer[:300]}")
    in_client = False
    for number, text in enumerate(body, first):
        in_client = (in_client or bool(CLIENT.match(text))) and text != "EOF"
        if not in_client and CURL.search(text.split(" #")[0]) and number not in called:
            failures.append(f"{doc.name}:{number}: this curl call never ran")
    return failures


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    server = pathlib.Path(sys.argv[2]).resolve()
    docs = [pathlib.Path(d) for d in sys.argv[3:]] or [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        demo = Demo(source, server, work)
        failures, count = [], 0
        try:
            for doc in docs:
                blocks = list(shell_blocks(doc))
                if not blocks:
                    continue
                demo.start()
                for first, body in blocks:
                    count += 1
                    failures += run_block(demo, doc, first, body, work)
                demo.stop()
        finally:
            demo.drop()
    for failure in failures:
        print(failure)
    print(f"doc_examples: {count} blocks, {len(failures)} failures")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
