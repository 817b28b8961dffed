#!/usr/bin/env python3
"""The yardstick of the open-latency figure: a running mpv loading one file over its IPC socket.

    mpv_open_latency.py SOCKET FILE RUNS

mpv must already run with --idle=yes --input-ipc-server=SOCKET. For each run it sends
`loadfile FILE`, and prints the milliseconds from the send to mpv's playback-restart event
(playback has begun and the first frame is out; for a sound file, the sound has begun)
and to the first time-pos of the new file, the same columns as
`playback_probe_bench open-latency`. Between runs the file plays for 0.7 s, as there.
"""
import json
import socket
import sys
import time


def main():
    path, file, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    for _ in range(100):
        try:
            conn.connect(path)
            break
        except OSError:
            time.sleep(0.1)
    reader = conn.makefile("rb")

    def send(*command):
        conn.sendall(json.dumps({"command": list(command)}).encode() + b"\n")

    send("observe_property", 1, "time-pos")
    for run in range(runs):
        start = time.perf_counter()
        send("loadfile", file, "replace")
        started = False
        frame = report = None
        while frame is None or report is None:
            line = reader.readline()
            if not line:
                sys.exit("mpv went away")
            message = json.loads(line)
            now = (time.perf_counter() - start) * 1000
            event = message.get("event")
            if event == "start-file":
                started = True
            elif not started:
                continue
            elif event == "property-change" and message.get("name") == "time-pos":
                if message.get("data") is not None and report is None:
                    report = now
            elif event == "playback-restart" and frame is None:
                frame = now
            elif event == "end-file":
                sys.exit("mpv could not play %s" % file)
        print("%.1f %.1f" % (frame, report), flush=True)
        time.sleep(0.7)


if __name__ == "__main__":
    main()
