#!/usr/bin/python3
"""Test FTP server on 127.0.0.1 (free port, printed as "PORT n").

One account (--user, --password) whose root is --root; with --cert/--key
the server demands explicit TLS (AUTH TLS) for the session and the data;
with --read-limit it reads uploads at that many bytes a second, through a
small receive buffer, as a slow link would.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
import socket

from pyftpdlib.handlers import (FTPHandler, ThrottledDTPHandler, TLS_DTPHandler,
                                TLS_FTPHandler)
from pyftpdlib.servers import FTPServer

p = argparse.ArgumentParser()
p.add_argument('--root', required=True)
p.add_argument('--user', required=True)
p.add_argument('--password', required=True)
p.add_argument('--cert', default='')
p.add_argument('--key', default='')
p.add_argument('--read-limit', type=int, default=0)
args = p.parse_args()



class DataHandler(TLS_DTPHandler):
    """Lets the client open TLS on the data connection before it sends the
    transfer command (libcurl does), instead of taking the early bytes for
    a disconnection."""

    def readable(self):
        if self._ssl_accepting or self._ssl_want_read:
            return True
        return super().readable()


class SlowDataHandler(ThrottledDTPHandler):
    """Reads the data connection through a small receive buffer, pausing a
    twentieth of a second after each twentieth of --read-limit bytes, so
    that the bytes arrive evenly rather than in bursts."""
    read_limit = args.read_limit
    ac_in_buffer_size = 4096

    def __init__(self, sock, cmd_channel):
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16384)
        super().__init__(sock, cmd_channel)

    def _throttle_bandwidth(self, len_chunk, max_speed):
        self._datacount += len_chunk
        if self._datacount < max_speed / 20:
            return
        self._datacount = 0

        def resume():
            self.add_channel(events=self.ioloop.READ)

        self.del_channel()
        self._cancel_throttler()
        self._throttler = self.ioloop.call_later(0.05, resume, _errback=self.handle_error)


logging.basicConfig(stream=sys.stderr, level=logging.WARNING)
authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm='elradfmwMT')
if args.cert:
    handler = TLS_FTPHandler
    handler.certfile = args.cert
    handler.keyfile = args.key
    handler.tls_control_required = True
    handler.tls_data_required = True
    handler.dtp_handler = DataHandler
else:
    handler = FTPHandler
    if args.read_limit:
        handler.dtp_handler = SlowDataHandler
handler.authorizer = authorizer
handler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', 0), handler)
print('PORT %d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
