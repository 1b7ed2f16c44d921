#!/usr/bin/env python3
"""Calls one method of fldigi's XML-RPC interface on 127.0.0.1:PORT and prints
its result; exits 1 when fldigi does not answer within 3 s.
Usage: fldigi_call.py PORT METHOD [NUMBER]"""
import socket
import sys
import xmlrpc.client


def main():
    port, method = int(sys.argv[1]), sys.argv[2]
    arguments = [float(sys.argv[3])] if len(sys.argv) > 3 else []
    socket.setdefaulttimeout(3)
    proxy = xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/")
    try:
        result = getattr(proxy, method)(*arguments)
    except (OSError, xmlrpc.client.Error) as error:
        print(error, file=sys.stderr)
        sys.exit(1)
    print(result)


if __name__ == "__main__":
    main()
