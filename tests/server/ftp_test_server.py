"""An FTP server for the tests: pyftpdlib on a loopback address on a free port.

Usage: ftp_test_server.py ROOT USER [ADDRESS]
ADDRESS, 127.0.0.1 unless given, must be a loopback address.
The password is read from the first line of standard input, so that it never
shows in a process list. Prints "PORT <n>" once the server listens, and stops
when standard input closes.
"""
import ipaddress
import logging
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user = sys.argv[1], sys.argv[2]
    address = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    if not ipaddress.ip_address(address).is_loopback:
        sys.exit("ftp_test_server.py: %s is not a loopback address" % address)
    password = sys.stdin.readline().rstrip("\n")
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer((address, 0), handler)
    print("PORT", server.socket.getsockname()[1], flush=True)

    def wait_for_close():
        sys.stdin.read()
        server.close_all()

    threading.Thread(target=wait_for_close, daemon=True).start()
    try:
        server.serve_forever(timeout=0.2, blocking=True, handle_exit=False)
    except (OSError, ValueError):
        pass


if __name__ == "__main__":
    main()
