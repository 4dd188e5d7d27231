#!/usr/bin/env python3
# Serves the bench's search answers from files, in a process of its own, so that what the
# service holds and copies while it sends 50 MB answers does not count as the app's memory.
# Usage: serve.py PORT DIR   (DIR holds 1.json .. 4.json, one answer per search type, and comments.json)
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

port = int(sys.argv[1])
folder = sys.argv[2]
bodies = {t: open(os.path.join(folder, t + '.json'), 'rb').read() for t in ('1', '2', '3', '4', 'comments')}


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def do_GET(self):
        url = urlparse(self.path)
        query = parse_qs(url.query)
        kind = 'comments' if url.path.endswith('/article/comments') else query.get('type', ['4'])[0]
        body = bodies.get(kind, b'{}')
        # "late": the answer is on its way for a moment, so the screen can be left meanwhile.
        if query.get('keyword', [''])[0] == 'late':
            time.sleep(0.4)
        self.send_response(200)
        self.send_header('Content-Type', 'application/json; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass

    def log_message(self, *args):
        pass


ThreadingHTTPServer(('127.0.0.1', port), Handler).serve_forever()
