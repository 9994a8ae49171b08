"""A small scripted FTP server that misbehaves on purpose, for the tests.

Usage: hostile_ftp_server.py MODE
Modes:
  names   knows no MLSD; LIST of /cat offers names that try to leave the
          folder ("../x", "/abs", "a\\b", one with a control character, a
          folder "..") beside the plain file good.ctp.
  drop    /cat holds big.ctp; its transfer closes the connection halfway.
  slow    /cat holds slow.ctp; its transfer sends one byte, prints
          "STALLED" and stalls; a STOR stalls the same way after one byte.
  noepsv  refuses EPSV (PASV works); /cat holds one.ctp.
  store   keeps the files it is sent; /cat/One.ctp holds "old copy". A STOR
          stores over an old file.
  keep    as store, but refuses (550) to store over a file that exists.
  readonly
          as store, but refuses every STOR (553) and every DELE (550).
  endless knows no MLSD; the LIST of any folder sends lines of junk, 1000
          bytes each, far past what a client may take in (48 MB).
  manylines
          as endless, with 300,000 short lines.
  firstdrop
          closes the first control connection at once, without a greeting;
          later ones stall on STOR as in slow.
  nested  every folder holds a file f.ctp and a folder "deeper", down to 40
          levels.
  wide    /cat holds 10,001 empty folders.
  crowded /cat holds the file top.ctp and five folders of 100,000 files
          each, all with names that are refused (they hold a backslash).
In the modes store, keep and readonly each DELE that removes a file prints "DELETED
<path>", and when the server stops it prints "FILE <path> <content>" for
every file it holds.
Any user and password are accepted. Prints "PORT <n>" once it listens and
stops when standard input closes.
"""
import socket
import socketserver
import sys
import threading
import time

MODE = sys.argv[1]
BIG = 200000

LISTINGS = {
    "names": [
        "-rw-r--r-- 1 u g 5 Jan 01 2024 good.ctp",
        "-rw-r--r-- 1 u g 5 Jan 01 2024 ../x.ctp",
        "-rw-r--r-- 1 u g 5 Jan 01 2024 /abs.ctp",
        "-rw-r--r-- 1 u g 5 Jan 01 2024 a\\b.ctp",
        "-rw-r--r-- 1 u g 5 Jan 01 2024 bell\x07.ctp",
        "-rw-r--r-- 1 u g 5 Jan 01 2024 ..",
        "drwxr-xr-x 2 u g 0 Jan 01 2024 ..",
        "drwxr-xr-x 2 u g 0 Jan 01 2024 ../up",
    ],
    "drop": ["-rw-r--r-- 1 u g %d Jan 01 2024 big.ctp" % BIG],
    "slow": ["-rw-r--r-- 1 u g 100 Jan 01 2024 slow.ctp"],
    "noepsv": ["-rw-r--r-- 1 u g 5 Jan 01 2024 one.ctp"],
}

# Junk line and how many of them the endless listings send.
ENDLESS = {"endless": ("j" * 998, 48 * 1024), "manylines": ("j", 300000)}

STORING = ("store", "keep", "readonly")
FILES = {"/cat/One.ctp": b"old copy"}


def send_lines(conn, line, count):
    block = ((line + "\r\n") * 1024).encode("latin-1")
    for _ in range(count // 1024):
        conn.sendall(block)


class Handler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write((text + "\r\n").encode("latin-1"))
        self.wfile.flush()

    def open_data(self):
        conn, _ = self.data_listener.accept()
        self.data_listener.close()
        return conn

    connections = 0
    lock = threading.Lock()

    def handle(self):
        with Handler.lock:
            Handler.connections += 1
            first = Handler.connections == 1
        if MODE == "firstdrop" and first:
            return
        self.cwd = "/"
        self.data_listener = None
        self.reply("220 hostile test server")
        for raw in self.rfile:
            line = raw.decode("latin-1").rstrip("\r\n")
            command, _, argument = line.partition(" ")
            command = command.upper()
            if command == "USER":
                self.reply("331 password please")
            elif command == "PASS":
                self.reply("230 logged in")
            elif command == "PWD":
                self.reply('257 "%s"' % self.cwd)
            elif command == "CWD":
                self.cwd = argument
                self.reply("250 ok")
            elif command == "TYPE":
                self.reply("200 ok")
            elif command in ("EPSV", "PASV"):
                if command == "EPSV" and MODE == "noepsv":
                    self.reply("500 EPSV not understood")
                    continue
                self.data_listener = socket.socket()
                self.data_listener.bind(("127.0.0.1", 0))
                self.data_listener.listen(1)
                port = self.data_listener.getsockname()[1]
                if command == "EPSV":
                    self.reply("229 Entering Extended Passive Mode (|||%d|)" % port)
                else:
                    self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
            elif command == "LIST":
                self.reply("150 listing")
                conn = self.open_data()
                try:
                    if MODE in ENDLESS:
                        line, count = ENDLESS[MODE]
                        send_lines(conn, line, count)
                    else:
                        conn.sendall(("\r\n".join(self.listing()) + "\r\n").encode("latin-1"))
                except OSError:
                    # The client stopped reading: what a bound is for.
                    conn.close()
                    continue
                conn.close()
                self.reply("226 done")
            elif command == "RETR":
                self.retrieve(argument)
            elif command == "STOR" and MODE in STORING:
                self.store_file(self.path_of(argument))
            elif command == "STOR":
                self.store()
            elif command == "DELE" and MODE in STORING:
                self.delete(self.path_of(argument))
            elif command == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("500 unknown command")

    def listing(self):
        if MODE == "nested":
            depth = len([piece for piece in self.cwd.split("/") if piece == "deeper"])
            lines = ["-rw-r--r-- 1 u g 5 Jan 01 2024 f.ctp"]
            if depth < 40:
                lines.append("drwxr-xr-x 2 u g 0 Jan 01 2024 deeper")
            return lines
        if MODE == "wide":
            if self.cwd.rstrip("/") != "/cat":
                return []
            return ["drwxr-xr-x 2 u g 0 Jan 01 2024 d%d" % n for n in range(10001)]
        if MODE == "crowded":
            if self.cwd.rstrip("/") == "/cat":
                return ["-rw-r--r-- 1 u g 5 Jan 01 2024 top.ctp"] + [
                    "drwxr-xr-x 2 u g 0 Jan 01 2024 f%d" % n for n in range(5)]
            return ["-rw-r--r-- 1 u g 5 Jan 01 2024 a\\b%d.ctp" % n for n in range(100000)]
        return LISTINGS[MODE]

    def retrieve(self, name):
        self.reply("150 sending")
        conn = self.open_data()
        if MODE == "drop":
            conn.sendall(b"n" * (BIG // 2))
            conn.close()
            # The control connection goes too, as when a line drops.
            self.request.close()
            raise ConnectionAbortedError
        if MODE == "slow":
            conn.sendall(b"s")
            print("STALLED", flush=True)
            time.sleep(30)
            conn.close()
            return
        conn.sendall(("server copy of " + name).encode("latin-1"))
        conn.close()
        self.reply("226 done")

    def path_of(self, name):
        if name.startswith("/"):
            return name
        return self.cwd.rstrip("/") + "/" + name

    def refuse_data(self, text):
        self.data_listener.close()
        self.reply(text)

    def store_file(self, path):
        if MODE == "readonly":
            self.refuse_data("553 not allowed")
            return
        if MODE == "keep" and path in FILES:
            self.refuse_data("550 file exists")
            return
        self.reply("150 receiving")
        conn = self.open_data()
        chunks = []
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                break
            chunks.append(chunk)
        conn.close()
        FILES[path] = b"".join(chunks)
        self.reply("226 stored")

    def delete(self, path):
        if MODE == "readonly" or path not in FILES:
            self.reply("550 not deleted")
            return
        del FILES[path]
        # Printed before the reply, so that it is out once the client goes on.
        print("DELETED", path, flush=True)
        self.reply("250 deleted")

    def store(self):
        self.reply("150 receiving")
        conn = self.open_data()
        if MODE in ("slow", "firstdrop"):
            conn.recv(1)
            print("STALLED", flush=True)
            time.sleep(30)
        while conn.recv(65536):
            pass
        conn.close()
        self.reply("226 stored")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("PORT", server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()
    if MODE in STORING:
        for path, content in sorted(FILES.items()):
            print("FILE", path, content.decode("latin-1"), flush=True)


if __name__ == "__main__":
    main()
