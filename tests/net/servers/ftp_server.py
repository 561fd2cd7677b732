#!/usr/bin/python3
"""Test FTP server on 127.0.0.1 (free port, printed as "PORT n").

One account (--user, --password) whose root is --root; with --cert/--key
the server demands explicit TLS (AUTH TLS) for the session and the data.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

p = argparse.ArgumentParser()
p.add_argument('--root', required=True)
p.add_argument('--user', required=True)
p.add_argument('--password', required=True)
p.add_argument('--cert', default='')
p.add_argument('--key', default='')
args = p.parse_args()



class DataHandler(TLS_DTPHandler):
    """Lets the client open TLS on the data connection before it sends the
    transfer command (libcurl does), instead of taking the early bytes for
    a disconnection."""

    def readable(self):
        if self._ssl_accepting or self._ssl_want_read:
            return True
        return super().readable()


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
handler.authorizer = authorizer
handler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', 0), handler)
print('PORT %d' % server.socket.getsockname()[1], flush=True)
server.serve_forever()
