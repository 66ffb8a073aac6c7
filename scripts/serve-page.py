"""Serves the files of one folder, and nothing else, on 127.0.0.1: no
folder listings, nothing outside it (scripts/run-web.sh serves the web
page's folder with it). A request whose path cannot name a file of the
folder (a NUL or another control character, a bad percent-escape, bytes
that are not UTF-8, a `..`, a path over MAX_PATH_BYTES) is answered 400;
a target in absolute form (http://host/path) names its path. A
connection that has not sent a whole request line and headers within
HEAD_SECONDS is closed, as is one silent or not reading for
SILENT_SECONDS, so that slow or stalled clients hold no thread for long.
A wrong port is told in one line with status 2; the URL is printed once
the server listens; Ctrl-C or TERM stops it.

    serve-page.py --check PORT     (only say whether PORT can be served)
    serve-page.py PORT FOLDER
    serve-page.py --help           (this text)
"""
import errno
import functools
import http.server
import os
import re
import signal
import socket
import sys
import threading
import urllib.parse

HOST = "127.0.0.1"
# The longest path of a request, its query left out: the page's own are
# short, and a file name is at most 255 bytes.
MAX_PATH_BYTES = 1024
# Connections waiting to be taken: a browser opens a few at once, a burst
# of a few hundred is not kept waiting for the client's SYN to be resent.
LISTEN_BACKLOG = 512
# A browser sends its request's head at once; a client that drips it (or
# keeps a connection idle) is let go after this long.
HEAD_SECONDS = 10
SILENT_SECONDS = 60


def refuse(message):
    print("run-web.sh: " + message, file=sys.stderr)
    sys.exit(2)


def shown(text):
    """What was typed, as every program's diagnostics show it: each byte a
    terminal could act on or could not show (C0 and DEL, C1 raw and as
    UTF-8, bytes that are not UTF-8) written out as \\xNN."""
    typed = os.fsencode(text)
    out, at = "", 0
    while at < len(typed):
        for length in (1, 2, 3, 4):
            try:
                character = typed[at:at + length].decode("utf-8")
                break
            except UnicodeDecodeError:
                character = None
        if character is None:
            length = 1
        if character is None or ord(character) < 0x20 or 0x7F <= ord(character) <= 0x9F:
            out += "".join(f"\\x{byte:02x}" for byte in typed[at:at + length])
        else:
            out += character
        at += length
    return out


def port_of(text):
    if not re.fullmatch(r"[1-9][0-9]*", text):
        refuse(f"the port must be a number from 1 to 65535, not '{shown(text)}'")
    port = int(text)
    if port > 65535:
        refuse(f"port {text} is out of range: give a number from 1 to 65535")
    return port


def bind_failure(port, error):
    if error.errno == errno.EADDRINUSE:
        refuse(f"port {port} is in use on {HOST}: give another (scripts/run-web.sh PORT)")
    if error.errno == errno.EACCES:
        refuse(f"port {port} is reserved to root: give one from 1024 to 65535")
    refuse(f"port {port} cannot be served on {HOST}: {error.strerror}")


def file_of(target):
    """The segments of the path under the folder that a request's target
    names, or None where it can name no file there."""
    path = target.split("?", 1)[0].split("#", 1)[0]
    absolute = re.match(r"(?i)https?://[^/]*", path)
    if absolute:
        path = path[absolute.end():] or "/"
    if not path.startswith("/") or len(path) > MAX_PATH_BYTES:
        return None
    if re.search(r"%(?![0-9A-Fa-f]{2})", path):
        return None
    try:
        decoded = urllib.parse.unquote_to_bytes(path).decode("utf-8")
    except UnicodeDecodeError:
        return None
    if re.search(r"[\x00-\x1f\x7f]", decoded):
        return None
    segments = [segment for segment in decoded.split("/") if segment not in ("", ".")]
    return None if ".." in segments else segments


class PageFiles(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".pcx": "image/x-pcx",
    }

    timeout = SILENT_SECONDS

    def handle_one_request(self):
        self.head_deadline = threading.Timer(HEAD_SECONDS, self.cut_off)
        self.head_deadline.daemon = True
        self.head_deadline.start()
        try:
            super().handle_one_request()
        finally:
            self.head_deadline.cancel()

    def parse_request(self):
        parsed = super().parse_request()  # the headers read, or refused
        self.head_deadline.cancel()
        return parsed

    def cut_off(self):
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def send_head(self):
        if file_of(self.path) is None:
            self.send_error(400, "Bad Request")
            return None
        return super().send_head()

    def translate_path(self, path):
        return os.path.join(self.directory, *file_of(path))

    def list_directory(self, path):
        self.send_error(404, "Not Found")
        return None

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True
    request_queue_size = LISTEN_BACKLOG

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if not isinstance(error, (ConnectionError, TimeoutError)):  # a client gone or stalled is no fault of the server's
            print(f"run-web.sh: a request failed: {error!r}", file=sys.stderr)


def main(arguments):
    if any(argument in ("--help", "-h") for argument in arguments):
        try:
            print(__doc__, end="", flush=True)
        except OSError:
            return 1
        return 0
    if len(arguments) == 2 and arguments[0] == "--check":
        port = port_of(arguments[1])
        # As the server binds, so that a port free now is one it can take.
        with socket.socket() as probe:
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind((HOST, port))
            except OSError as error:
                bind_failure(port, error)
        return 0
    if len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    port = port_of(arguments[0])
    handler = functools.partial(PageFiles, directory=arguments[1])
    try:
        server = Server((HOST, port), handler)
    except OSError as error:
        bind_failure(port, error)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda number, frame: sys.exit(129))
    try:
        print(f"ecc16: http://{HOST}:{port}/ (Ctrl-C stops the server)", flush=True)
    except OSError as error:
        print(f"run-web.sh: the URL cannot be written: {error.strerror}", file=sys.stderr)
        return 1
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        return 130
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
