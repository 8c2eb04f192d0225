#!/usr/bin/env python3
"""When the music is really heard, beside what the show takes to be heard.

  heard_timing.py record PREFIX
      Records PulseAudio's null sink monitor (parec, 44,100 Hz 16-bit stereo)
      into PREFIX.raw until SIGTERM, and the CLOCK_MONOTONIC instant at which each
      block arrived, with the bytes received by then, into PREFIX.times.

  heard_timing.py analyse PREFIX TRACE PICTURE_NS
      Lines the recording up with the player's trace (the standard error of
      quillmoor-intro-traced: music/cue_trace.h) and prints one line:
        start MS cues N median MS min MS max MS
      start: the first sound in the recording after the first picture
      (PICTURE_NS on CLOCK_MONOTONIC, from first-picture --clock), in ms;
      cues: for each row the show saw begin in a query that woke for it (a cue
      wait), the instant the show's estimate put the row's first frame at, minus
      the instant the recording has it, in ms.

  heard_timing.py pictures PREFIX TRACE CHANGES CUE...
      For each CUE (POSITION/ROW), the first change of the picture (CHANGES: the
      CLOCK_MONOTONIC ns of each, from first-picture --changes) from 5 ms before
      the row is heard on, minus the instant the recording has the row, in ms;
      prints one line: "pictures CUE MS CUE MS ...", "-" where the row or a change
      was not found. Meant for cues before which the picture stands still.

The recording's clock: a block of the monitor arrives a little after the sink
played it, never before, so the earliest arrivals relative to the samples
counted, early and late in the recording, give the instant of sample 0 and the
sink's real rate (recording_clock). The rendered music's first frame that is not silent
is found in the recording as its first sample that is not silent (the null sink
passes one stream at full volume unchanged).
"""
import os
import signal
import statistics
import subprocess
import sys
import time

RATE = 44100
FRAME_BYTES = 4


def record(prefix):
    parec = subprocess.Popen(
        ["parec", "-d", "null.monitor", "--latency-msec=" + os.environ.get("HEARD_LATENCY_MSEC", "1"), "--format=s16le", f"--rate={RATE}",
         "--channels=2", "--raw"], stdout=subprocess.PIPE)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    received = 0
    with open(prefix + ".raw", "wb") as raw, open(prefix + ".times", "w") as times:
        fd = parec.stdout.fileno()
        while not stop:
            try:
                block = os.read(fd, 65536)
            except InterruptedError:
                continue
            if not block:
                break
            now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            received += len(block)
            raw.write(block)
            times.write(f"{now} {received}\n")
    parec.terminate()
    parec.wait()


def recording_clock(blocks):
    """The instant of sample 0 and the ns per sample of the recording: the lower
    edge of the blocks' arrivals (arrival minus samples received, at its smallest)
    over the first and the last fifth of the recording. A null sink counts its time
    in whole microseconds per block, so its samples do not come at exactly 44,100
    a second of CLOCK_MONOTONIC (measured: 260 ppm fast, 8 ms over 30 s)."""
    if not blocks:
        return None, 1e9 / RATE
    nominal = 1e9 / RATE
    fifth = max(1, len(blocks) // 5)

    def edge(part):
        return min(part, key=lambda b: b[0] - b[1] * nominal)

    (t1, n1), (t2, n2) = edge(blocks[:fifth]), edge(blocks[-fifth:])
    ns_per_frame = (t2 - t1) / (n2 - n1) if n2 - n1 > RATE else nominal
    return t1 - n1 * ns_per_frame, ns_per_frame


def read_recording(prefix):
    """The recording's clock (origin, ns per frame) and its first sounding frame, or None."""
    blocks = []
    with open(prefix + ".times") as times:
        for line in times:
            now, received = map(int, line.split())
            blocks.append((now, received // FRAME_BYTES))
    origin, ns_per_frame = recording_clock(blocks)
    with open(prefix + ".raw", "rb") as raw:
        data = raw.read()
    silent_bytes = len(data) - len(data.lstrip(b"\0"))
    first_sound = silent_bytes // FRAME_BYTES if silent_bytes < len(data) else None
    return origin, ns_per_frame, first_sound


def analyse(prefix, trace_path, picture_ns):
    origin, ns_per_frame, first_sound = read_recording(prefix)
    rows, queries, chunks, sound_frame = [], [], [], None
    with open(trace_path, errors="replace") as trace:
        for line in trace:
            parts = line.split()
            if len(parts) != 4 or parts[0] != "cue-trace":
                continue
            a, b = int(parts[2]), int(parts[3])
            if parts[1] == "r":
                rows.append((a, b))
            elif parts[1] == "q":
                queries.append((a, b))
            elif parts[1] == "s":
                sound_frame = a
            elif parts[1] == "c":
                chunks.append((a, b))
    if origin is None or first_sound is None or sound_frame is None:
        print("start - cues 0 median - min - max -")
        return
    shift = first_sound - sound_frame  # recording sample of rendered frame f: f + shift

    def heard_ns(frame):
        return origin + (frame + shift) * ns_per_frame

    start_ms = (heard_ns(sound_frame) - picture_ns) / 1e6
    errors = []
    q = 0
    for frame, _ in rows:
        while q < len(queries) and queries[q][1] < frame:
            q += 1
        if q == len(queries):
            break
        at, heard = queries[q]
        # Only a query that came within 2 ms of the row's beginning by the show's own
        # estimate: a cue wait woken for this row, not a refresh that came later.
        if heard - frame > RATE // 500 or q == 0:
            continue
        estimated = at - (heard - frame) * 1e9 / RATE
        errors.append((estimated - heard_ns(frame)) / 1e6)
    # What the device really had queued ahead of each callback: from the callback's
    # first chunk being rendered to the recording's instant of that chunk's first
    # frame. Chunks of one callback follow each other within microseconds.
    queues = []
    last_ns = None
    for ns, frame in chunks:
        if (last_ns is None or ns - last_ns > 2e6) and frame >= sound_frame:
            queues.append((heard_ns(frame) - ns) / 1e6)
        last_ns = ns
    queue = (f" queue {statistics.median(queues):.2f} {min(queues):.2f} {max(queues):.2f}" if queues
             else " queue - - -")
    if errors:
        print(f"start {start_ms:.1f} cues {len(errors)} median {statistics.median(errors):+.2f} "
              f"min {min(errors):+.2f} max {max(errors):+.2f}{queue}")
    else:
        print(f"start {start_ms:.1f} cues 0 median - min - max -{queue}")


def recording_and_rows(prefix, trace_path):
    """The recording's heard_ns(frame) and the trace's rows, or (None, rows)."""
    origin, ns_per_frame, first_sound = read_recording(prefix)
    rows, sound_frame = {}, None
    with open(trace_path, errors="replace") as trace:
        for line in trace:
            parts = line.split()
            if len(parts) != 4 or parts[0] != "cue-trace":
                continue
            if parts[1] == "r":
                rows.setdefault(int(parts[3]), int(parts[2]))
            elif parts[1] == "s":
                sound_frame = int(parts[2])
    if origin is None or first_sound is None or sound_frame is None:
        return None, rows
    shift = first_sound - sound_frame
    return (lambda frame: origin + (frame + shift) * ns_per_frame), rows


def pictures(prefix, trace_path, changes_path, cues):
    heard_ns, rows = recording_and_rows(prefix, trace_path)
    with open(changes_path) as f:
        changes = [int(line) for line in f if line.strip()]
    out = ["pictures"]
    for cue in cues:
        position, row = map(int, cue.split("/"))
        frame = rows.get(position * 256 + row)
        result = "-"
        if heard_ns is not None and frame is not None:
            heard = heard_ns(frame)
            later = [c for c in changes if c >= heard - 5e6]
            if later:
                result = f"{(later[0] - heard) / 1e6:.1f}"
        out += [cue, result]
    print(" ".join(out))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "record":
        record(sys.argv[2])
    elif len(sys.argv) == 5 and sys.argv[1] == "analyse":
        analyse(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    elif len(sys.argv) >= 6 and sys.argv[1] == "pictures":
        pictures(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        sys.exit(__doc__)
