#!/usr/bin/env python3
"""A small FTP server for the upload tests, on 127.0.0.1 and a free port.

Prints "PORT <n>" once it listens. Options let a test refuse one folder or file name, slow the data
connections down, record every command, keep only the start of every stored file (and not know
SIZE), or accept connections without ever answering.
"""
import argparse
import os
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", default="kunde")
    parser.add_argument("--password", default="geheim")
    parser.add_argument("--refuse", default="",
                        help="name of a folder or file that the server will not create")
    parser.add_argument("--throttle", type=int, default=0, help="bytes per second")
    parser.add_argument("--log", default="", help="file that receives every command")
    parser.add_argument("--stall", action="store_true", help="accept, never answer")
    parser.add_argument("--keep", type=int, default=0,
                        help="keep only this many bytes of every stored file, still answer 226")
    parser.add_argument("--no-size", action="store_true", help="answer SIZE as unknown")
    args = parser.parse_args()

    if args.stall:
        stall()
        return

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if args.log:
                with open(args.log, "a", encoding="utf-8") as log:
                    log.write(("PASS ****" if cmd == "PASS" else line) + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_MKD(self, path):
            if args.refuse and os.path.basename(path.rstrip("/")) == args.refuse:
                self.respond("550 Folder creation refused.")
                return
            return super().ftp_MKD(path)

        def ftp_STOR(self, file, mode="w"):
            if args.refuse and os.path.basename(file) == args.refuse:
                self.respond("553 File creation refused.")
                return
            return super().ftp_STOR(file, mode)

        def on_file_received(self, file):
            if args.keep:
                with open(file, "r+b") as stored:
                    stored.truncate(min(args.keep, os.path.getsize(file)))

        def ftp_SIZE(self, path):
            if args.no_size:
                self.respond('502 Command "SIZE" not implemented.')
                return
            return super().ftp_SIZE(path)

    Handler.authorizer = authorizer
    # A refused login answers at once, so that the tests need not wait.
    Handler.auth_failed_timeout = 0
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False
    if args.throttle:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        Handler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


def stall():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT", listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    main()
