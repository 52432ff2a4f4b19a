#!/usr/bin/env python3
"""Runs the frame and stamp benchmarks and prints them beside the span probe measured in the
same process, as bench/README.md gives them: the stamp at each brush size against the probe of
that size, the ordinary frame against seven probe discs of the pawn's radius, the frames with
effects and with a splash, and the calls to the malloc family in every kind of frame.

    python3 bench/frame-cost.py BENCH [--before OLD_BENCH] [--repetitions N] [--cpu C]

BENCH is a hueland_bench binary; --before runs an older build's binary first (its benchmarks
that this one shares), so both columns come from one sitting. Medians of N repetitions
(default 5), pinned to core C with taskset when given.
"""
import argparse
import json
import subprocess
import sys


def run(binary, pattern, reps, cpu, interleave=False):
    # Interleaved repetitions put a stamp's runs and its probe's among each other, so a slow
    # spell of the machine falls on both rather than on one benchmark's block of runs.
    cmd = ([] if cpu is None else ["taskset", "-c", str(cpu)]) + [
        binary, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={reps}",
        "--benchmark_report_aggregates_only=true", "--benchmark_format=json",
        f"--benchmark_enable_random_interleaving={'true' if interleave else 'false'}"]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    found = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median" and not (reps == 1 and b.get("run_type") == "iteration"):
            continue
        name = b["run_name"].split("/iterations")[0].split("/manual_time")[0]
        found[name] = b
    return found


def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bench")
    p.add_argument("--before")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--cpu", type=int)
    a = p.parse_args()

    frames = "BM_MatchFrame|BM_NaturalFrame"
    stamps = "BM_Stamp|BM_SpanProbe"
    old = {}
    if a.before:
        old.update(run(a.before, frames, a.repetitions, a.cpu))
        old.update(run(a.before, "BM_Stamp/", a.repetitions, a.cpu))
    new = run(a.bench, stamps, a.repetitions, a.cpu, interleave=True)
    new.update(run(a.bench, frames, a.repetitions, a.cpu))
    kinds = run(a.bench, "BM_EveryFrameKind", 1, a.cpu)["BM_EveryFrameKind"]

    def row(what, name, probe=None, probes=1):
        n = new.get(name)
        o = old.get(name)
        cells = [what, f"{us(o):.2f} us" if o else "", f"{us(n):.2f} us" if n else ""]
        if probe and n:
            pt = us(new[probe]) * probes
            cells += [f"{pt:.2f} us", f"{us(n) / pt:.2f}x"]
            cells += [f"{us(o) / pt:.2f}x" if o else ""]
        else:
            cells += ["", "", ""]
        print("| " + " | ".join(cells) + " |")

    print("| what | before | after | span probe, same process | after / probe | before / probe |")
    print("| --- | --- | --- | --- | --- | --- |")
    for s, r in (("0.01", 10), ("0.02", 20), ("0.1", 102)):
        row(f"stamp r = {r} px (scale {s})", f"BM_Stamp/scale:{s}", f"BM_SpanProbe/scale:{s}")
    for s, r in (("0.01", 10), ("0.02", 20), ("0.1", 102)):
        row(f"stamp r = {r} px, every texel new", f"BM_StampEveryTexelNew/scale:{s}", f"BM_SpanProbe/scale:{s}")
    for k in ("scalar", "sse2", "avx2"):
        row(f"stamp r = 102 px, {k} version", f"BM_StampWith/{k}/scale:0.1", "BM_SpanProbe/scale:0.1")
    row("ordinary 7-pawn frame", "BM_MatchFrame/no_effects", "BM_SpanProbe/scale:0.01", 7)
    row("ordinary frame, stamps skipped (its work besides painting)", "BM_MatchFrame/no_effects_stamps_skipped",
        "BM_SpanProbe/scale:0.01", 7)
    row("all-effects frame", "BM_MatchFrame/all_effects", "BM_SpanProbe/scale:0.01", 7)
    row("splash frame", "BM_MatchFrameWithSplash/no_effects", "BM_SpanProbe/scale:0.01", 7)
    row("splash frame, all effects", "BM_MatchFrameWithSplash/all_effects", "BM_SpanProbe/scale:0.01", 7)
    for k in ("warning", "elimination", "match_end", "pickup"):
        row(f"natural {k} frame", f"BM_NaturalFrame/{k}")
    allocs = {k: v for k, v in new.items() if "allocs_per_frame" in v}
    print()
    print("| benchmark | allocs per frame (every malloc-family call) |")
    print("| --- | --- |")
    for k, v in sorted(allocs.items()):
        print(f"| `{k}` | {v['allocs_per_frame']:g} |")
    print()
    print("| kind of frame (BM_EveryFrameKind, 20 matches) | frames | malloc-family calls | median | max |")
    print("| --- | --- | --- | --- | --- |")
    names = sorted({k[: -len("_frames")] for k in kinds if k.endswith("_frames")})
    for k in names:
        med = kinds.get(k + "_median_us")
        mx = kinds.get(k + "_max_us")
        print(f"| {k} | {kinds[k + '_frames']:.0f} | {kinds[k + '_allocs']:.0f} | "
              f"{'' if med is None else f'{med:.1f} us'} | {'' if mx is None else f'{mx:.1f} us'} |")
    print(f"| the first match, every frame (counted apart) | | {kinds['first_match_allocs']:.0f} | | |")


if __name__ == "__main__":
    sys.exit(main())
