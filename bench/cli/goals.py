#!/usr/bin/env python3
"""The speed and memory goals of `tarnwell batch`, in wall time on one machine:
- on 4 M rows, `tarnwell batch FILE -o OUT --totals DAYS` against parse_floor, the bare
  single-thread std::from_chars parse of the same file (goal: at most 3x);
- on 4 M rows, the factor method and `--standard aga3-1992` with a composition against the same
  work done with pandas and NumPy (pandas_pipeline.py; goal: tarnwell at least 10x faster);
- peak RSS (/usr/bin/time -v) of the factor method on 1 M, 4 M and 16 M rows (goal: flat).
Each round runs every command once, back to back, so that a ratio compares runs made under the
same load; the rounds give the spread. Before each run the outputs of the one before are removed
and the disk synced (settle). The day totals of tarnwell and pandas are compared.
Usage: goals.py [BUILD_DIR] [ROUNDS] [--no-16m] [--smoke]   (BUILD_DIR a Release build, default
build-release, with the targets tarnwell_cli, parse_floor and _tarnwell; --smoke: 100,000 rows
and no RSS series, to try the script)"""
import csv, os, re, statistics, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from batch import generate  # noqa: E402

args = [a for a in sys.argv[1:] if not a.startswith("--")]
build = args[0] if args else "build-release"
rounds = int(args[1]) if len(args) > 1 else 3
smoke = "--smoke" in sys.argv
with_16m = "--no-16m" not in sys.argv
ROWS = 100_000 if smoke else 4_000_000
here = os.path.dirname(os.path.abspath(__file__))
tarnwell = os.path.join(build, "cli", "tarnwell")
floor = os.path.join(build, "bench", "cli", "parse_floor")
python = "/usr/bin/python3"
GAS = ("component,fraction\nmethane,0.965\nethane,0.02\npropane,0.005\nnitrogen,0.005\n"
       "carbon_dioxide,0.005\n")
METER = ["--pipe", "4.026", "--bore", "2"]


def settle(*outputs):
    """Each run starts from the same state: the outputs of the one before removed and the disk
    written back, so that neither their unlinking nor their writeback is billed to this one."""
    for o in outputs:
        if os.path.exists(o):
            os.remove(o)
    os.sync()


def timed(cmd):
    """Wall seconds and peak RSS (KiB) of one run; stdout kept."""
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, capture_output=True, text=True)
    if p.returncode not in (0, 1):
        sys.exit(f"{' '.join(cmd)} failed ({p.returncode}): {p.stderr[-2000:]}")
    field = lambda name: re.search(rf"{name}: (.*)", p.stderr).group(1)
    wall = field(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\)").split(":")
    wall_s = sum(float(x) * 60 ** i for i, x in enumerate(reversed(wall)))
    return wall_s, int(field(r"Maximum resident set size \(kbytes\)")), p.stdout


def column_sum(path, name):
    with open(path) as f:
        return sum(float(r[name]) for r in csv.DictReader(f) if r[name])


def spread(values):
    return f"median {statistics.median(values):.2f} (min {min(values):.2f}, max {max(values):.2f})"


with tempfile.TemporaryDirectory(dir=os.environ.get("GOALS_TMP")) as tmp:
    gas = os.path.join(tmp, "gas.csv")
    with open(gas, "w") as f:
        f.write(GAS)
    path = os.path.join(tmp, "readings-4m.csv")
    generate(path, ROWS)
    out, days = os.path.join(tmp, "out.csv"), os.path.join(tmp, "days.csv")
    pdays = os.path.join(tmp, "pandas-days.csv")
    commands = {
        "parse_floor": [floor, path, "1"],
        "tarnwell factor": [tarnwell, "batch", path, "--gravity", "0.65", "-o", out,
                            "--totals", days] + METER,
        "tarnwell aga3": [tarnwell, "batch", path, "--standard", "aga3-1992", "--gas", gas,
                          "--atmospheric-pressure", "14.73", "-o", out, "--totals", days] + METER,
        "pandas factor": [python, os.path.join(here, "pandas_pipeline.py"), build, path, pdays,
                          "factor"],
        "pandas aga3": [python, os.path.join(here, "pandas_pipeline.py"), build, path, pdays,
                        "aga3", gas],
    }
    walls = {name: [] for name in commands}
    rss = {name: [] for name in commands}
    checks = {}
    for r in range(rounds):
        for name, cmd in commands.items():
            settle(out, days, pdays)
            wall, kib, stdout = timed(cmd)
            walls[name].append(wall)
            rss[name].append(kib)
            if name.startswith("tarnwell"):
                sums = [column_sum(days, "volume_mcf")]
                if "aga3" in name:
                    sums.append(column_sum(days, "energy_mmbtu"))
                checks[name] = sums
            elif name.startswith("pandas"):
                checks[name] = [float(x) for x in stdout.split()[1::2]]
        print(f"round {r + 1}: " + ", ".join(f"{n} {walls[n][-1]:.2f} s" for n in commands),
              flush=True)
    print(f"\n{ROWS:,} rows, wall seconds over {rounds} rounds:")
    for name in commands:
        print(f"  {name:16} {spread(walls[name])} s, peak RSS "
              f"{max(rss[name]) / 1024:.0f} MiB")
    per_round = lambda a, b: [x / y for x, y in zip(walls[a], walls[b])]
    print("ratios, per round:")
    print(f"  tarnwell factor / parse_floor: {spread(per_round('tarnwell factor', 'parse_floor'))}"
          f"  (goal at most 3)")
    print(f"  pandas factor / tarnwell factor: "
          f"{spread(per_round('pandas factor', 'tarnwell factor'))}  (goal at least 10)")
    print(f"  pandas aga3 / tarnwell aga3: {spread(per_round('pandas aga3', 'tarnwell aga3'))}"
          f"  (goal at least 10)")
    for method in ("factor", "aga3"):
        t, p = checks[f"tarnwell {method}"], checks[f"pandas {method}"]
        diffs = ", ".join(f"{abs(a - b) / abs(b):.1e}" for a, b in zip(t, p))
        print(f"  {method}: day totals summed, tarnwell {t} pandas {p}: relative difference "
              f"{diffs}")
    os.remove(path)

    if smoke:
        sys.exit(0)
    print("\npeak RSS of the factor method (-o FILE --totals FILE):")
    for rows in (1_000_000, 4_000_000, 16_000_000) if with_16m else (1_000_000, 4_000_000):
        path = os.path.join(tmp, f"readings-{rows}.csv")
        generate(path, rows)
        settle(out, days)
        wall, kib, _ = timed(commands["tarnwell factor"][:2] + [path] +
                             commands["tarnwell factor"][3:])
        os.remove(path)
        print(f"  {rows:>10,} rows: {kib / 1024:.1f} MiB, wall {wall:.2f} s", flush=True)
