#!/usr/bin/python3
"""Test web server on 127.0.0.1 (free port, printed as "PORT n").

POST: records the request (path, content type, body) in --record and
answers --reply with --status. GET: serves the files of --root, with
--status when it is not 200, cutting the files named by --cut half-way.
--delay makes every answer wait. --cert/--key serve over TLS. --endless
makes every answer (POST or GET) an endless body of digits. --port asks for
a given port (a restarted server keeps its address).
"""
import argparse
import http.server
import os
import ssl
import sys
import time
import urllib.parse

p = argparse.ArgumentParser()
p.add_argument('--root', default='')
p.add_argument('--reply-file', default='')
p.add_argument('--status', type=int, default=200)
p.add_argument('--record', default='')
p.add_argument('--delay', type=float, default=0.0)
p.add_argument('--cut', action='append', default=[])
p.add_argument('--cert', default='')
p.add_argument('--key', default='')
p.add_argument('--endless', action='store_true')
p.add_argument('--port', type=int, default=0)
args = p.parse_args()

reply = b''
if args.reply_file:
    with open(args.reply_file, 'rb') as f:
        reply = f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, fmt, *a):
        sys.stderr.write('%s\n' % (fmt % a))

    def answer(self, status, body):
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def endless(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Connection', 'close')
        self.end_headers()
        chunk = b'0' * 65536
        try:
            while True:
                self.wfile.write(chunk)
        except OSError:
            pass
        self.close_connection = True

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length)
        if args.record:
            with open(args.record, 'ab') as f:
                f.write(b'PATH ' + self.path.encode() + b'\n')
                f.write(b'TYPE ' + self.headers.get('Content-Type', '').encode() + b'\n')
                f.write(b'BODY ' + body + b'\n')
        time.sleep(args.delay)
        if args.endless:
            self.endless()
            return
        self.answer(args.status, reply)

    def do_GET(self):
        time.sleep(args.delay)
        if args.endless:
            self.endless()
            return
        if args.status != 200:
            self.answer(args.status, b'erreur')
            return
        relative = urllib.parse.unquote(urllib.parse.urlparse(self.path).path).lstrip('/')
        root = os.path.realpath(args.root)
        path = os.path.realpath(os.path.join(root, relative))
        if not args.root or not path.startswith(root + os.sep) or not os.path.isfile(path):
            self.answer(404, b'introuvable')
            return
        with open(path, 'rb') as f:
            data = f.read()
        if os.path.basename(path) in args.cut:
            self.send_response(200)
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), Handler)
if args.cert:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print('PORT %d' % server.server_address[1], flush=True)
server.serve_forever()
