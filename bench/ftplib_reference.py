"""The yardstick of bench_ftp: a plain loop of Python's ftplib over one
connection doing the same work as the program.

Usage: ftplib_reference.py download|send ADDRESS PORT USER LOCAL SERVERFOLDER
The password is read from standard input. Prints the seconds the work took,
connection and login included, interpreter start not.
"""
import ftplib
import os
import sys
import time


def download(ftp, folder, local):
    entries = list(ftp.mlsd(folder, facts=["type"]))
    subfolders = []
    for name, facts in entries:
        if facts.get("type") == "dir":
            subfolders.append(name)
        elif facts.get("type") == "file":
            os.makedirs(local, exist_ok=True)
            with open(os.path.join(local, name), "wb") as out:
                ftp.retrbinary("RETR " + folder + "/" + name, out.write)
    for name in subfolders:
        download(ftp, folder + "/" + name, os.path.join(local, name))


def send(ftp, local, folder):
    for root, _, files in sorted(os.walk(local)):
        relative = os.path.relpath(root, local)
        target = folder if relative == "." else folder + "/" + relative.replace(os.sep, "/")
        try:
            ftp.mkd(target)
        except ftplib.error_perm:
            pass
        for name in sorted(files):
            with open(os.path.join(root, name), "rb") as source:
                ftp.storbinary("STOR " + target + "/" + name, source)


def main():
    mode, address, port, user, local, folder = sys.argv[1:7]
    password = sys.stdin.readline().rstrip("\n")
    start = time.perf_counter()
    ftp = ftplib.FTP()
    ftp.connect(address, int(port))
    ftp.login(user, password)
    if mode == "download":
        download(ftp, folder, local)
    else:
        send(ftp, local, folder)
    ftp.quit()
    print(time.perf_counter() - start)


if __name__ == "__main__":
    main()
