#!/usr/bin/env python3
"""Listens for WSJT-X's UDP messages on 127.0.0.1:PORT and appends one line per
Status message to FILE, flushed at once:
    dial=14074000 mode=FT8 tx_enabled=0 transmitting=0
Ends by itself after SECONDS seconds (the caller's run is bounded too).
Usage: wsjtx_status.py PORT FILE SECONDS"""
import socket
import struct
import sys
import time

MAGIC = 0xADBCCBDA
STATUS = 1


def utf8(data, at):
    (size,) = struct.unpack_from(">I", data, at)
    at += 4
    if size == 0xFFFFFFFF:
        return "", at
    return data[at:at + size].decode("utf-8", "replace"), at + size


def status_line(data):
    magic, _schema, kind = struct.unpack_from(">III", data, 0)
    if magic != MAGIC or kind != STATUS:
        return None
    _id, at = utf8(data, 12)
    (dial,) = struct.unpack_from(">Q", data, at)
    at += 8
    mode, at = utf8(data, at)
    _dx_call, at = utf8(data, at)
    _report, at = utf8(data, at)
    _tx_mode, at = utf8(data, at)
    tx_enabled, transmitting = struct.unpack_from(">??", data, at)
    return f"dial={dial} mode={mode} tx_enabled={int(tx_enabled)} transmitting={int(transmitting)}"


def main():
    port, path, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    end = time.monotonic() + seconds
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sock, open(path, "a", encoding="utf-8") as out:
        sock.bind(("127.0.0.1", port))
        while time.monotonic() < end:
            sock.settimeout(max(0.1, end - time.monotonic()))
            try:
                data = sock.recv(65536)
            except socket.timeout:
                continue
            try:
                line = status_line(data)
            except struct.error:
                continue
            if line:
                out.write(line + "\n")
                out.flush()


if __name__ == "__main__":
    main()
