#!/usr/bin/python3
"""A small anonymous FTP server on 127.0.0.1 for the download tests.

Usage: ftp_server.py ROOT [--extra NAME]... [--list-delay SECONDS] [--rate BYTES]

Serves ROOT read-only to the anonymous user on a free loopback port and
writes "PORT <number>" as its first line on standard output once it listens.
It answers RETR with the form common servers send,
"150 Opening BINARY mode data connection for NAME (N bytes).", and adds every
--extra NAME to each name listing (names that need not exist as files).
With --list-delay it holds back the data of every listing for SECONDS after
the transfer has started, as a distant server does; with --rate it sends at
most BYTES per second on a data connection.
It ends when its standard input closes or on SIGTERM.
"""
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    extra_names = []
    list_delay = 0.0
    _retr_reply = None

    def respond(self, resp, logfun=None):
        if self._retr_reply and (resp.startswith("125 ") or resp.startswith("150 ")):
            resp = self._retr_reply
            self._retr_reply = None
        if logfun is None:
            return super().respond(resp)
        return super().respond(resp, logfun)

    def ftp_RETR(self, file):
        try:
            size = os.path.getsize(file)
        except OSError:
            size = 0
        self._retr_reply = "150 Opening BINARY mode data connection for %s (%d bytes)." % (
            os.path.basename(file), size)
        try:
            return super().ftp_RETR(file)
        finally:
            self._retr_reply = None

    def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
        if cmd == "NLST" and self.extra_names and not isproducer:
            data = data + "".join(n + "\r\n" for n in self.extra_names).encode("utf8")
        if cmd in ("NLST", "LIST") and self.list_delay > 0 and self.data_channel is not None:
            # The transfer starts at once; its data follows later.
            self.respond("125 Data connection already open. Transfer starting.")
            self.ioloop.call_later(self.list_delay, self._push_later, data, isproducer, file, cmd)
            return None
        return super().push_dtp_data(data, isproducer, file, cmd)

    def _push_later(self, data, isproducer, file, cmd):
        channel = self.data_channel
        if channel is None:
            return
        if file:
            channel.file_obj = file
        if isproducer:
            channel.push_with_producer(data)
        else:
            channel.push(data)
        if self.data_channel is not None:
            self.data_channel.cmd = cmd
            self.data_channel.close_when_done()


def main():
    args = sys.argv[1:]
    if not args:
        sys.stderr.write(__doc__)
        return 2
    root = args[0]
    extras = []
    list_delay = 0.0
    rate = 0
    i = 1
    while i < len(args):
        if args[i] == "--extra" and i + 1 < len(args):
            extras.append(args[i + 1])
            i += 2
        elif args[i] == "--list-delay" and i + 1 < len(args):
            list_delay = float(args[i + 1])
            i += 2
        elif args[i] == "--rate" and i + 1 < len(args):
            rate = int(args[i + 1])
            i += 2
        else:
            sys.stderr.write("unknown argument %r\n" % args[i])
            return 2
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(os.path.abspath(root), perm="elr")
    Handler.authorizer = authorizer
    Handler.extra_names = extras
    Handler.list_delay = list_delay
    if rate > 0:
        class Throttled(ThrottledDTPHandler):
            write_limit = rate
        Handler.dtp_handler = Throttled
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()

    def watch_stdin():
        try:
            while sys.stdin.read(1):
                pass
        except Exception:
            pass
        server.close_all()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=True)
    return 0


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    sys.exit(main())
