"""A play-diary endpoint on 127.0.0.1 for the e2e tests: every POST's body is appended to
OUT-FILE; the port it listens on is written to PORT-FILE. Usage: diary_server.py PORT-FILE OUT-FILE"""
import http.server
import sys


class Diary(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with open(sys.argv[2], "ab") as out:
            out.write(body)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Diary)
with open(sys.argv[1], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
