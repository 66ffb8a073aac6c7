"""Serves the files of one folder, and nothing else, on 127.0.0.1: no
folder listings, nothing outside it (scripts/run-web.sh serves the web
page's folder with it). A wrong port is told in one line with status 2;
the URL is printed once the server listens; Ctrl-C or TERM stops it.

    serve-page.py --check PORT     (only say whether PORT can be served)
    serve-page.py PORT FOLDER
"""
import errno
import functools
import http.server
import re
import signal
import socket
import sys

HOST = "127.0.0.1"


def refuse(message):
    print("run-web.sh: " + message, file=sys.stderr)
    sys.exit(2)


def port_of(text):
    if not re.fullmatch(r"[1-9][0-9]*", text):
        refuse(f"the port must be a number from 1 to 65535, not '{text}'")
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


class PageFiles(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".pcx": "image/x-pcx",
    }

    def list_directory(self, path):
        self.send_error(404, "Not Found")
        return None

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True


def main(arguments):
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
