#!/usr/bin/env python3
"""Peak memory of vekt-render against rsvg-convert and resvg on large drawings.

Each renderer draws each file in a process of its own, fitted to --width
pixels; its peak resident size (wait4's ru_maxrss) less its floor, the same
command on an empty document, is the memory the drawing cost. The table gives
that cost in MB and in bytes per byte of SVG, per file and in total.

    memory.py --vekt build/examples/vekt-render/vekt-render --peers /work/peers FILE.svg...
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

RESVG_ONE = r"""
const fs = require('fs');
const { Resvg } = require('@resvg/resvg-js');
const [file, width, out] = process.argv.slice(2);
const resvg = new Resvg(fs.readFileSync(file), { fitTo: { mode: 'width', value: Number(width) },
                                                  font: { loadSystemFonts: false } });
fs.writeFileSync(out, resvg.render().asPng());
"""


def peak_kib(command, env=None):
    """Runs command; its peak resident size in KiB (None when it failed)."""
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    return usage.ru_maxrss if os.waitstatus_to_exitcode(status) == 0 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vekt", required=True)
    parser.add_argument("--peers", help="folder whose node_modules holds @resvg/resvg-js")
    parser.add_argument("--width", type=int, default=1000)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vekt-memory-")
    empty = os.path.join(work, "empty.svg")
    with open(empty, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"/>')
    out = os.path.join(work, "out.png")
    script = os.path.join(work, "resvg_one.js")
    with open(script, "w") as f:
        f.write(RESVG_ONE)
    env = dict(os.environ)
    if args.peers:
        env["NODE_PATH"] = os.path.join(args.peers, "node_modules")

    renderers = {
        "vekt": lambda svg: [args.vekt, svg, "-o", out, "--width", str(args.width)],
        "rsvg": lambda svg: ["rsvg-convert", "-w", str(args.width), "-o", out, svg],
    }
    if args.peers:
        renderers["resvg"] = lambda svg: ["node", script, svg, str(args.width), out]
    floors = {name: peak_kib(make(empty), env) for name, make in renderers.items()}

    names = list(renderers)
    print(f"{'file':<40} {'KB':>7} " + " ".join(f"{n + ' MB':>10} {n + ' B/B':>9}" for n in names))
    totals = {n: 0 for n in names}
    total_size = 0
    for svg in args.files:
        size = os.path.getsize(svg)
        row = f"{os.path.basename(svg)[:40]:<40} {size // 1024:>7} "
        costs = {}
        for name in names:
            peak = peak_kib(renderers[name](svg), env)
            costs[name] = None if peak is None else max(0, peak - floors[name]) * 1024
        if any(c is None for c in costs.values()):
            print(row + "failed: " + ", ".join(n for n, c in costs.items() if c is None))
            continue
        total_size += size
        for name in names:
            totals[name] += costs[name]
            row += f"{costs[name] / 1e6:>10.1f} {costs[name] / size:>9.1f} "
        print(row)
    if total_size:
        print(f"{'all':<40} {total_size // 1024:>7} " +
              " ".join(f"{totals[n] / 1e6:>10.1f} {totals[n] / total_size:>9.1f}" for n in names))
    print("floors (MB): " + ", ".join(f"{n} {floors[n] / 1024:.1f}" for n in names))


if __name__ == "__main__":
    sys.exit(main())
