#!/usr/bin/env python3
"""A tunnelling HTTP proxy (CONNECT only) on 127.0.0.1 and a free port, for the upload tests.

Prints "PORT <n>" once it listens and appends the request line and the Proxy-Authorization
header of every request to the log file.
"""
import socket
import sys
import threading


def pipe(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, target):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client, log_path):
    request = b""
    while b"\r\n\r\n" not in request:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        request += data
    head = request.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
    auth = [line for line in head[1:] if line.lower().startswith("proxy-authorization:")]
    with open(log_path, "a", encoding="latin-1") as log:
        log.write(head[0] + "\n")
        for line in auth:
            log.write(line + "\n")
    method, target, _ = head[0].split(" ", 2)
    if method != "CONNECT":
        client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    host, port = target.rsplit(":", 1)
    try:
        upstream = socket.create_connection((host, int(port)))
    except OSError:
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    pipe(client, upstream)


def main():
    log_path = sys.argv[1]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print("PORT", listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, log_path), daemon=True).start()


if __name__ == "__main__":
    main()
