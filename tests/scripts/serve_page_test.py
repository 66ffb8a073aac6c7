"""scripts/serve-page.py against hostile requests and a burst, on loopback:
each request of a table, sent raw, gets its status (400 for what cannot
name a file of the folder, never the file beside it; the absolute form
taken), and the server goes on answering with nothing on its standard
error; clients that drip headers they never end are let go while the page
is served; a port typed with controls is refused with them written out; 300 connections opened
at once while the server is stopped (SIGSTOP) are all taken by the kernel
into its listen backlog, where a backlog of 5 leaves the rest to resend
their SYN, and are all answered once it runs again.

    python3 serve_page_test.py SOURCE_DIR
"""
import os
import selectors
import signal
import socket
import subprocess
import sys
import tempfile
import time

BURST = 300
DRIPS = 20
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def status_of(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=60) as connection:
        connection.sendall(request)
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
    line = answer.split(b"\r\n", 1)[0].split()
    return (int(line[1]) if len(line) > 1 else None), answer


def main(source_dir):
    with tempfile.TemporaryDirectory(prefix="ecc16-serve-page-test.") as scratch:
        folder = os.path.join(scratch, "page")
        os.makedirs(os.path.join(folder, "sub"))
        with open(os.path.join(folder, "index.html"), "w") as page:
            page.write("<p>the page</p>\n")
        with open(os.path.join(scratch, "secret"), "w") as secret:
            secret.write("not to be served\n")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        errors = open(os.path.join(scratch, "errors"), "w+")
        server = subprocess.Popen([sys.executable, os.path.join(source_dir, "scripts", "serve-page.py"), str(port), folder],
                                  stdout=subprocess.PIPE, stderr=errors, stdin=subprocess.DEVNULL)
        try:
            if not server.stdout.readline().startswith(b"ecc16: http://127.0.0.1:"):
                fail("the server printed no URL")
                return 1
            # The request line's target, the status it must get.
            cases = [
                (b"/index.html", 200),
                (b"/index.html?x=%zz", 200),
                (b"/", 200),
                (b"/missing.html", 404),
                (b"/sub/", 404),
                (b"/index.html%00", 400),
                (b"/index.html%00.png", 400),
                (b"/%zz", 400),
                (b"/index.html%4", 400),
                (b"/%", 400),
                (b"/%ff", 400),
                (b"/%0a", 400),
                (b"/%7f", 400),
                (b"/../secret", 400),
                (b"/sub/../../secret", 400),
                (b"/%2e%2e/secret", 400),
                (b"/%2e%2e%2fsecret", 400),
                (b"/" + b"a" * 2000, 400),
                (b"index.html", 400),
                (b"*", 400),
                # The absolute form, which a server must take, and what it hides.
                (b"http://127.0.0.1/index.html", 200),
                (b"HTTP://x/index.html?q", 200),
                (b"http://x/../secret", 400),
                (b"http://x/%2e%2e/secret", 400),
                (b"ftp://x/index.html", 400),
                # A long query, within a request line; a line of 100 KB.
                (b"/index.html?" + b"q" * 8000, 200),
                (b"/" + b"a" * 100000, 414),
            ]
            for target, expected in cases:
                for method in (b"GET", b"HEAD"):
                    got, answer = status_of(port, method + b" " + target + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                    if got != expected:
                        fail(f"{method.decode()} {target[:60]!r}: status {got}, not {expected}")
                    if b"not to be served" in answer:
                        fail(f"{method.decode()} {target[:60]!r}: the file outside the folder was served")
            if b"the page" not in status_of(port, b"GET /index.html HTTP/1.0\r\n\r\n")[1]:
                fail("the page is not served after the hostile requests")

            # Clients that drip their headers and never end them (slowloris):
            # the page is served meanwhile, and each is let go, bounded.
            drips = [socket.create_connection(("127.0.0.1", port), timeout=60) for _ in range(DRIPS)]
            for drip in drips:
                drip.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")
            if b"the page" not in status_of(port, b"GET /index.html HTTP/1.0\r\n\r\n")[1]:
                fail("the page is not served while clients drip their headers")
            for _ in range(120):  # seconds at most, however slow the machine
                for drip in drips[:]:
                    try:
                        drip.sendall(b"X: y\r\n")
                    except OSError:
                        drips.remove(drip)
                if not drips:
                    break
                time.sleep(1)
            if drips:
                fail(f"{len(drips)} of {DRIPS} clients that never end their headers are still held")
            for drip in drips:
                drip.close()

            # The burst, taken by the kernel while the server cannot accept.
            server.send_signal(signal.SIGSTOP)
            selector = selectors.DefaultSelector()
            connections = []
            for _ in range(BURST):
                connection = socket.socket()
                connection.setblocking(False)
                connection.connect_ex(("127.0.0.1", port))
                selector.register(connection, selectors.EVENT_WRITE)
                connections.append(connection)
            pending = set(connections)
            # Each waiting connection is let go by the kernel on its own, however slow
            # the machine: 10 s without one is a backlog full.
            while pending:
                ready = selector.select(timeout=10)
                if not ready:
                    break
                for key, _ in ready:
                    selector.unregister(key.fileobj)
                    pending.discard(key.fileobj)
            if pending:
                fail(f"{len(pending)} of {BURST} connections opened at once wait outside the listen backlog")
            server.send_signal(signal.SIGCONT)
            answered = 0
            for connection in connections:
                connection.setblocking(True)
                connection.settimeout(60)
                try:
                    connection.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
                    answer = b""
                    while chunk := connection.recv(65536):
                        answer += chunk
                    answered += answer.startswith(b"HTTP/1.0 200")
                except OSError:
                    pass
                connection.close()
            if answered != BURST:
                fail(f"{answered} of {BURST} connections of the burst answered")
        finally:
            server.send_signal(signal.SIGCONT)
            server.terminate()
            server.wait(60)
        errors.seek(0)
        said = errors.read()
        if said:
            fail("the server wrote to standard error: " + said[:2000])
    # --help and -h, wherever they are: the usage on standard output.
    for arguments in (["--help"], ["-h"], ["8016", "--help"]):
        usage = subprocess.run([sys.executable, os.path.join(source_dir, "scripts", "serve-page.py"), *arguments],
                               capture_output=True)
        if usage.returncode != 0 or b"serve-page.py PORT FOLDER" not in usage.stdout or usage.stderr:
            fail(f"serve-page.py {' '.join(arguments)}: status {usage.returncode}, {usage.stderr[:200]!r}")
    # A port typed with terminal controls is refused with them written out.
    refusal = subprocess.run([sys.executable, os.path.join(source_dir, "scripts", "serve-page.py"), "--check",
                              "8\x1b]2;pwned\x07\x9b"], capture_output=True)
    expected = b"run-web.sh: the port must be a number from 1 to 65535, not '8\\x1b]2;pwned\\x07\\xc2\\x9b'\n"
    if refusal.returncode != 2 or refusal.stderr != expected:
        fail(f"a port with controls: status {refusal.returncode}, {refusal.stderr!r}")
    if not failures:
        print(f"ok: {len(cases)} hostile and plain requests answered as they must, a burst of {BURST} taken and answered")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
