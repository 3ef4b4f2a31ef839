#!/usr/bin/env python3
"""Batch rendering benchmark of vekt-render.

Generates icon-sized SVG documents (24 x 24 view boxes with a few filled and
stroked paths, groups and transforms, the shape of typical icon sets) and
one large document, renders them with `vekt-render --batch` at 32 px and
the large one at 1000 px, and prints files/s and peak memory. When
rsvg-convert is installed, the same icons are rendered with it, one process
per file as it is used in practice, and the ratio is printed.

usage: batch_render.py [--vekt PATH] [--count N] [--work DIR]
"""
import argparse
import math
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def icon(rng):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">']
    for _ in range(rng.randint(1, 4)):
        d = []
        x, y = rng.uniform(2, 22), rng.uniform(2, 22)
        d.append(f"M{x:.2f} {y:.2f}")
        for _ in range(rng.randint(3, 12)):
            kind = rng.random()
            if kind < 0.4:
                d.append(f"L{rng.uniform(1, 23):.2f} {rng.uniform(1, 23):.2f}")
            elif kind < 0.7:
                d.append("C" + " ".join(f"{rng.uniform(1, 23):.2f}" for _ in range(6)))
            elif kind < 0.85:
                d.append(f"a{rng.uniform(1, 6):.2f} {rng.uniform(1, 6):.2f} 0 {rng.randint(0, 1)} "
                         f"{rng.randint(0, 1)} {rng.uniform(-5, 5):.2f} {rng.uniform(-5, 5):.2f}")
            else:
                d.append(f"h{rng.uniform(-6, 6):.2f}v{rng.uniform(-6, 6):.2f}")
        d.append("z")
        colour = "#%06x" % rng.randrange(0x1000000)
        if rng.random() < 0.3:
            paint = f'fill="none" stroke="{colour}" stroke-width="{rng.uniform(1, 2.5):.1f}" stroke-linecap="round"'
        else:
            paint = f'fill="{colour}"'
        parts.append(f'<path d="{" ".join(d)}" {paint}/>')
    if rng.random() < 0.5:
        parts.insert(1, f'<g transform="rotate({rng.randint(0, 359)} 12 12)">')
        parts.append('</g>')
    if rng.random() < 0.4:
        parts.append(f'<circle cx="{rng.uniform(4, 20):.1f}" cy="{rng.uniform(4, 20):.1f}" r="{rng.uniform(1, 4):.1f}"/>')
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def large(rng, count=20000):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000" viewBox="0 0 1000 1000">']
    for _ in range(count):
        x, y = rng.uniform(0, 980), rng.uniform(0, 980)
        r = rng.uniform(2, 20)
        colour = "#%06x" % rng.randrange(0x1000000)
        if rng.random() < 0.5:
            parts.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{r:.1f}" height="{r:.1f}" fill="{colour}" opacity="0.7"/>')
        else:
            a = rng.uniform(0, math.tau)
            parts.append(f'<path d="M{x:.1f} {y:.1f} l{r * math.cos(a):.1f} {r * math.sin(a):.1f} '
                         f'q{r:.1f} {r:.1f} {-r:.1f} {r:.1f}z" fill="{colour}" stroke="#000" stroke-width="0.5"/>')
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def run(cmd):
    start = time.perf_counter()
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return time.perf_counter() - start, result


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--vekt", default=os.path.join(here, "..", "..", "build", "examples", "vekt-render", "vekt-render"))
    ap.add_argument("--count", type=int, default=500)
    ap.add_argument("--work", default=None)
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="vekt-batch-")
    icons = os.path.join(work, "icons")
    os.makedirs(icons, exist_ok=True)
    rng = random.Random(20261212)
    for i in range(args.count):
        with open(os.path.join(icons, f"icon{i:04d}.svg"), "w") as f:
            f.write(icon(rng))
    big = os.path.join(work, "large.svg")
    with open(big, "w") as f:
        f.write(large(rng))

    out = os.path.join(work, "out")
    seconds, result = run([args.vekt, "--batch", icons, "--out-dir", out, "--width", "32"])
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    if result.returncode != 0:
        print(result.stderr, file=sys.stderr)
    vekt_rate = args.count / seconds
    print(f"vekt-render --batch: {args.count} icons at 32 px in {seconds:.3f} s = {vekt_rate:.0f} files/s, "
          f"peak {peak_mb:.1f} MB")

    single = os.path.join(icons, "icon0000.svg")
    best = min(run([args.vekt, single, "-o", os.path.join(work, "one.png"), "--width", "32"])[0] for _ in range(10))
    print(f"vekt-render one icon (whole process): {best * 1000:.1f} ms")

    seconds, result = run([args.vekt, big, "-o", os.path.join(work, "large.png"), "--width", "1000"])
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    print(f"vekt-render large document (20,000 elements) at 1000 px: {seconds:.3f} s, peak {peak_mb:.1f} MB "
          f"(peak over all runs so far)")

    rsvg = shutil.which("rsvg-convert")
    if rsvg:
        start = time.perf_counter()
        for i in range(args.count):
            subprocess.run([rsvg, "-w", "32", "-o", os.path.join(work, "rsvg.png"),
                            os.path.join(icons, f"icon{i:04d}.svg")], check=False)
        rsvg_seconds = time.perf_counter() - start
        rsvg_rate = args.count / rsvg_seconds
        print(f"rsvg-convert, one process per icon: {rsvg_rate:.0f} files/s; "
              f"vekt-render --batch / rsvg-convert = {vekt_rate / rsvg_rate:.2f}")
    else:
        print("rsvg-convert not installed (apt-get install librsvg2-bin): no comparison")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
