#!/usr/bin/env python3
"""Speed of vekt-render against rsvg-convert and resvg on real drawings.

Builds a corpus from Debian packages (apt-get download; nothing is
installed): about 500 icons sampled evenly from the adwaita, breeze,
elementary-xfce and papirus icon themes, and about 20 large illustrations
(the largest drawings of openclipart-svg and desktop-base's wallpapers).
Then times, in one run side by side:

- vekt-render --batch --jobs 1 (one process for all files),
- resvg (npm @resvg/resvg-js, one node process for all files),
- rsvg-convert (package librsvg2-bin, one process per file),

for the icons at 16, 32 and 64 px wide and the large drawings at 1000 px
wide, and vekt-render one process per file against rsvg-convert. Times are
processor time (user + system) of the child processes, so the figures
compare work per core. Prints the table and the ratios (how many times the
peer's time vekt-render is faster; above 1 is faster).

Each set is timed --runs times (3 by default; small sets of icons take a
fraction of a second, so single runs move by tens of percent), and the
last lines give, as a Markdown table, the median ratio of the runs and
their range, with the date and the number of cores.

usage: compare.py [--vekt PATH] [--work DIR] [--peers DIR] [--icons N] [--large N] [--runs N]

--peers names a folder whose node_modules holds @resvg/resvg-js (installed
there with npm when missing).
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_THEMES = ["adwaita-icon-theme", "breeze-icon-theme", "elementary-xfce-icon-theme", "papirus-icon-theme"]
LARGE_PACKAGES = ["openclipart-svg", "desktop-base"]


def unpack(package, work):
    """The package's files under WORK/pkg/PACKAGE (downloaded once)."""
    root = os.path.join(work, "pkg", package)
    if os.path.isdir(root):
        return root
    debs = os.path.join(work, "debs")
    os.makedirs(debs, exist_ok=True)
    found = [f for f in os.listdir(debs) if f.startswith(package + "_")]
    if not found:
        subprocess.run(["apt-get", "download", package], cwd=debs, check=True,
                       stdout=subprocess.DEVNULL)
        found = [f for f in os.listdir(debs) if f.startswith(package + "_")]
    os.makedirs(root + ".tmp", exist_ok=True)
    subprocess.run(["dpkg-deb", "-x", os.path.join(debs, found[0]), root + ".tmp"], check=True)
    os.rename(root + ".tmp", root)
    return root


def svg_files(root):
    """Regular .svg files below ROOT (links left out: they repeat files), sorted."""
    out = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if name.endswith(".svg") and not os.path.islink(path) and os.path.getsize(path) > 0:
                out.append(path)
    return sorted(out)


def sample(files, count):
    if len(files) <= count:
        return files
    step = len(files) / count
    return [files[int(i * step)] for i in range(count)]


def build_corpus(work, icon_count, large_count):
    corpus = os.path.join(work, "corpus")
    icons, large = os.path.join(corpus, "icons"), os.path.join(corpus, "large")
    if os.path.isdir(icons) and os.path.isdir(large):
        return icons, large
    os.makedirs(icons + ".tmp", exist_ok=True)
    os.makedirs(large + ".tmp", exist_ok=True)
    per_theme = icon_count // len(ICON_THEMES)
    for theme in ICON_THEMES:
        for i, path in enumerate(sample(svg_files(unpack(theme, work)), per_theme)):
            shutil.copy(path, os.path.join(icons + ".tmp", f"{theme.split('-')[0]}-{i:03d}-{os.path.basename(path)}"))
    # The largest openclipart drawings, and one wallpaper per desktop theme.
    clipart = sorted(svg_files(unpack("openclipart-svg", work)), key=os.path.getsize)
    wallpapers = {}
    for path in svg_files(unpack("desktop-base", work)):
        parts = path.split(os.sep)
        if "wallpaper" in parts:
            theme = parts[parts.index("wallpaper") - 1]
            if theme not in wallpapers or os.path.getsize(path) > os.path.getsize(wallpapers[theme]):
                wallpapers[theme] = path
    chosen_walls = sorted(wallpapers.values(), key=os.path.getsize)[-(large_count // 4):]
    chosen = clipart[-(large_count - len(chosen_walls)):] + chosen_walls
    for i, path in enumerate(chosen):
        shutil.copy(path, os.path.join(large + ".tmp", f"{i:02d}-{os.path.basename(path)}"))
    os.rename(icons + ".tmp", icons)
    os.rename(large + ".tmp", large)
    return icons, large


def cpu_of(commands):
    """Runs the commands one after another; their processor time and how many failed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    failed = 0
    outputs = []
    for command, stdin in commands:
        result = subprocess.run(command, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        failed += result.returncode != 0
        outputs.append(result.stdout)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, failed, outputs


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def resvg_dir(peers, work):
    for folder in filter(None, [peers, work]):
        if os.path.isdir(os.path.join(folder, "node_modules", "@resvg", "resvg-js")):
            return folder
    folder = peers or work
    subprocess.run(["npm", "install", "--prefix", folder, "@resvg/resvg-js@2.6.2"], check=True,
                   stdout=subprocess.DEVNULL)
    return folder


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vekt", default=os.path.join(HERE, "..", "..", "build", "examples", "vekt-render", "vekt-render"))
    ap.add_argument("--work", default=os.path.join(HERE, "..", "..", "build", "bench-compare"))
    ap.add_argument("--peers", default=None)
    ap.add_argument("--icons", type=int, default=500)
    ap.add_argument("--large", type=int, default=20)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    if args.runs < 1:
        sys.exit("--runs must be at least 1")
    work = os.path.abspath(args.work)
    vekt = os.path.abspath(args.vekt)
    rsvg = shutil.which("rsvg-convert")
    if not rsvg:
        sys.exit("rsvg-convert not found (apt-get install librsvg2-bin)")
    node_dir = resvg_dir(args.peers, work)
    os.environ["NODE_PATH"] = os.path.join(node_dir, "node_modules")
    icons, large = build_corpus(work, args.icons, args.large)
    out = os.path.join(work, "out")

    sets = [("icons", icons, w) for w in (16, 32, 64)] + [("large", large, 1000)]
    # ratios[(name, width)] holds, per run: vs resvg, vs rsvg-convert, per file vs rsvg-convert.
    ratios = {(name, width): [] for name, _, width in sets}
    failures = {}
    for run in range(1, args.runs + 1):
        print(f"run {run} of {args.runs}")
        print(f"{'files':>14} {'px':>5} {'vekt --jobs 1':>14} {'resvg':>9} {'rsvg-convert':>13} "
              f"{'vekt/file':>10} {'vekt vs resvg':>14} {'vekt vs rsvg':>13} {'per file vs rsvg':>17}")
        for name, folder, width in sets:
            vekt_s, resvg_s, rsvg_s, single_s, failed = time_set(vekt, rsvg, folder, width, out)
            print(f"{len(os.listdir(folder)):>6} {name:>7} {width:>5} {vekt_s:>12.3f}s {resvg_s:>8.3f}s {rsvg_s:>12.3f}s "
                  f"{single_s:>9.3f}s {resvg_s / vekt_s:>13.2f}x {rsvg_s / vekt_s:>12.2f}x {rsvg_s / single_s:>16.2f}x")
            ratios[(name, width)].append((resvg_s / vekt_s, rsvg_s / vekt_s, rsvg_s / single_s))
            failures[(name, width)] = failed
    print("failed files in the last run (vekt batch, resvg, rsvg-convert, vekt per file):")
    for (name, width), failed in failures.items():
        print(f"  {name} {width} px: {', '.join(str(f) for f in failed)}")
    print()
    print(f"median (lowest-highest) of {args.runs} runs, {time.strftime('%Y-%m-%d')}, "
          f"processor time on {os.cpu_count()} cores; corpus in {os.path.dirname(icons)}")
    print("| files | width | vs resvg (one process) | vs rsvg-convert | per file vs rsvg-convert |")
    print("| --- | --- | --- | --- | --- |")
    for name, folder, width in sets:
        runs = ratios[(name, width)]
        cells = [summary([r[i] for r in runs]) for i in range(3)]
        print(f"| {len(os.listdir(folder))} {name} | {width} px | {' | '.join(cells)} |")


def time_set(vekt, rsvg, folder, width, out):
    """Processor seconds of each renderer on the files of FOLDER at WIDTH, and their failures."""
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    vekt_s, _, vekt_out = cpu_of([([vekt, "--batch", folder, "--out-dir", fresh(os.path.join(out, "vekt")),
                                    "--jobs", "1", "--width", str(width)], None)])
    vekt_failed = int(vekt_out[0].split(" failed")[0].split(", ")[-1]) if " failed" in vekt_out[0] else -1
    resvg_s, _, resvg_out = cpu_of([(["node", os.path.join(HERE, "resvg_batch.js"), str(width),
                                      fresh(os.path.join(out, "resvg"))], "\n".join(files))])
    resvg_failed = resvg_out[0].split("failed ")[-1].strip() if resvg_out[0] else "?"
    rsvg_out = fresh(os.path.join(out, "rsvg"))
    rsvg_s, rsvg_failed, _ = cpu_of([([rsvg, "-w", str(width), "-o",
                                       os.path.join(rsvg_out, os.path.basename(f)[:-4] + ".png"), f], None)
                                     for f in files])
    single_out = fresh(os.path.join(out, "single"))
    single_s, single_failed, _ = cpu_of([([vekt, f, "-o", os.path.join(single_out, os.path.basename(f)[:-4] + ".png"),
                                           "--width", str(width)], None) for f in files])
    return vekt_s, resvg_s, rsvg_s, single_s, (vekt_failed, resvg_failed, rsvg_failed, single_failed)


def summary(values):
    """'median (lowest-highest)' of ratios, or the one value of a single run."""
    ordered = sorted(values)
    middle = len(ordered) // 2
    median = ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2
    fmt = (lambda v: f"{v:.2f}") if median < 10 else (lambda v: f"{v:.0f}")
    if len(ordered) == 1:
        return f"{fmt(median)}x"
    return f"{fmt(median)}x ({fmt(ordered[0])}-{fmt(ordered[-1])})"

if __name__ == "__main__":
    main()
