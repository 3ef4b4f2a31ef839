#!/usr/bin/env python3
"""Time, peak memory and outcome of vekt-render on each hostile document.

The documents come from the hostile test corpus, kept in a folder per case:

    VEKT_HOSTILE_KEEP=/tmp/corpus build/tests/hostile/test_hostile --gtest_filter='Classes/*'
    bench/hostile/measure.py --vekt build-release/examples/vekt-render/vekt-render /tmp/corpus

Each document is rendered once under /usr/bin/time -v; the table gives the
wall time, the peak resident size, the exit code and the first line the
renderer printed; the processor time (user and system) is the steadier
figure on a busy machine. --data-image-mb N adds a document of N MB that is one
embedded PNG picture that decodes (noise, stored uncompressed), to compare
the peak with the file size.
"""
import argparse
import base64
import os
import struct
import subprocess
import tempfile
import zlib


def png_noise(raw_bytes):
    """A PNG of random RGBA pixels, stored without compression, of about raw_bytes."""
    side = max(1, int((raw_bytes / 4) ** 0.5))
    row = 1 + side * 4
    pixels = bytearray()
    noise = os.urandom(side * 4)
    for y in range(side):
        pixels += b"\0" + noise[y % 7:] + noise[:y % 7]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    assert len(pixels) == row * side
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(pixels), 0)) + \
        chunk(b"IEND", b"")


def data_image_document(folder, megabytes):
    png = png_noise(megabytes * 1_000_000 * 3 // 4)
    path = os.path.join(folder, "doc.svg")
    with open(path, "wb") as f:
        f.write(b'<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">'
                b'<image width="100" height="100" href="data:image/png;base64,')
        f.write(base64.b64encode(png))
        f.write(b'"/></svg>')
    return path


def measure(vekt, doc, work):
    """(wall seconds, processor seconds, peak MiB, exit code, first message line) of one render."""
    out = os.path.join(work, "out.png")
    stats = os.path.join(work, "time.txt")
    proc = subprocess.run(["/usr/bin/time", "-v", "-o", stats, vekt, doc, "-o", out],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace",
                          cwd=os.path.dirname(doc))
    seconds, cpu, peak = 0.0, 0.0, 0
    with open(stats) as f:
        for line in f:
            key, _, value = line.strip().rpartition(": ")
            if key.startswith("Elapsed (wall clock)"):
                parts = [float(p) for p in value.split(":")]
                seconds = sum(p * 60 ** i for i, p in enumerate(reversed(parts)))
            elif key in ("User time (seconds)", "System time (seconds)"):
                cpu += float(value)
            elif key == "Maximum resident set size (kbytes)":
                peak = int(value) / 1024
    message = proc.stderr.strip().splitlines()[0] if proc.stderr.strip() else ""
    if os.path.exists(out):
        os.remove(out)
    return seconds, cpu, peak, proc.returncode, message


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vekt", required=True)
    parser.add_argument("--data-image-mb", type=int, default=0)
    parser.add_argument("corpus", nargs="?", help="folder with one folder per case, each holding doc.svg")
    args = parser.parse_args()
    args.vekt = os.path.abspath(args.vekt)
    # Each document is rendered from its own folder: a relative corpus path
    # would then name the wrong file.
    if args.corpus:
        args.corpus = os.path.abspath(args.corpus)

    work = tempfile.mkdtemp(prefix="vekt-hostile-measure-")
    cases = []
    if args.corpus and not os.path.isdir(args.corpus):
        parser.error(f"{args.corpus} is not a folder")
    if args.corpus:
        for name in sorted(os.listdir(args.corpus)):
            doc = os.path.join(args.corpus, name, "doc.svg")
            if os.path.exists(doc):
                cases.append((name, doc))
    if args.data_image_mb:
        folder = os.path.join(work, "data_image")
        os.mkdir(folder)
        cases.append((f"data_image_{args.data_image_mb}mb", data_image_document(folder, args.data_image_mb)))

    print(f"{'case':<28} {'file MiB':>8} {'wall s':>7} {'cpu s':>7} {'peak MiB':>8} {'exit':>4}  message")
    for name, doc in cases:
        seconds, cpu, peak, code, message = measure(args.vekt, doc, work)
        size = os.path.getsize(doc) / 1048576
        print(f"{name:<28} {size:>8.2f} {seconds:>7.2f} {cpu:>7.2f} {peak:>8.1f} {code:>4}  {message[:90]}")


if __name__ == "__main__":
    main()
