#!/usr/bin/env python3
"""Measures the career: rides every course on every bike with the headless
autopilot and writes the level times into the career table of README.md.

    python3 assets/courses/measure.py                # all 17 courses x 5 bikes, 6 at a time
    python3 assets/courses/measure.py --courses 7 13 --bikes 0 4 --no-readme
    python3 assets/courses/measure.py --write-par    # also set PAR in gen_courses.py and regenerate

Each ride runs `stuntbike --headless --autopilot --course N-1 --bike B --seed 1` in its own empty
data folder and reads the "level time: S s" line the autopilot prints at the finish. A ride that
does not finish (or falls) is shown as "DNF" (or the time with "fell") and makes the script exit 1.
The table's other columns (file, theme, length, what it teaches) stay as they are; the par column
shows the par in the course file. The suggested par is the best time of the five bikes x 1.2,
rounded up to 5 s; --write-par writes it into gen_courses.py's PAR and reruns the generator, so
the course files carry it (the par column then shows the new value)."""
import argparse, concurrent.futures as cf, json, math, os, re, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
COURSES = range(1, 18)
BIKES = range(0, 5)


def ride(exe, course, bike, timeout):
    """(level time or None, fell, tail of the output) of one ride."""
    with tempfile.TemporaryDirectory(prefix="sb-measure-") as data:
        cmd = [exe, "--headless", "--autopilot", "--course", str(course - 1), "--bike", str(bike),
               "--seed", "1", "--data-dir", data, "--log-level", "warn"]
        try:
            p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
            out = p.stdout + p.stderr
        except subprocess.TimeoutExpired as e:
            out = (e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
            return None, False, out[-400:] + f"\n(timed out after {timeout} s)"
    m = re.search(r"level time: ([0-9.]+) s", out)
    fell = "] falling" in out
    return (float(m.group(1)) if m else None), fell, out[-400:]


def suggested_par(best):
    return int(math.ceil(best * 1.2 / 5.0) * 5)


def course_par(n):
    try:
        with open(os.path.join(HERE, f"course{n}.json")) as f:
            return json.load(f).get("par")
    except (OSError, ValueError):
        return None


def write_par(pars):
    path = os.path.join(HERE, "gen_courses.py")
    src = open(path).read()
    m = re.search(r"^PAR = \{([^}]*)\}", src, re.M)
    if not m:
        sys.exit("gen_courses.py has no 'PAR = {...}' line")
    old = {int(k): int(v) for k, v in re.findall(r"(\d+)\s*:\s*(\d+)", m.group(1))}
    old.update(pars)
    line = "PAR = {" + ", ".join(f"{k}: {old[k]}" for k in sorted(old)) + "}"
    src = src[:m.start()] + line + src[m.end():]
    open(path, "w").write(src)
    subprocess.run([sys.executable, "gen_courses.py"], cwd=HERE, check=True)


def cell(r):
    t, fell = r
    if t is None:
        return "DNF"
    return f"{t:.2f}" + (" fell" if fell else "")


def update_readme(results, bikes):
    path = os.path.join(HERE, "README.md")
    lines = open(path).read().split("\n")
    head = next((i for i, l in enumerate(lines) if l.startswith("| # | file |")), None)
    if head is None:
        sys.exit("README.md has no career table ('| # | file | ...')")
    cols = [c.strip() for c in lines[head].strip("|").split("|")]
    bike_col = {int(c.split()[1]): i for i, c in enumerate(cols) if re.fullmatch(r"bike \d+", c)}
    par_col = cols.index("par")
    for i in range(head + 2, len(lines)):
        if not lines[i].startswith("|"):
            break
        row = [c.strip() for c in lines[i].strip().strip("|").split("|")]
        n = int(row[0])
        par = course_par(n)
        if par:
            row[par_col] = f"{par} s"
        for b in bikes:
            if (n, b) in results and b in bike_col:
                row[bike_col[b]] = cell(results[(n, b)])
        lines[i] = "| " + " | ".join(row) + " |"
    open(path, "w").write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "stuntbike"), help="the game (build/stuntbike)")
    ap.add_argument("--courses", type=int, nargs="+", default=list(COURSES), help="course numbers, from 1")
    ap.add_argument("--bikes", type=int, nargs="+", default=list(BIKES))
    ap.add_argument("-j", "--jobs", type=int, default=6, help="rides at once (6)")
    ap.add_argument("--timeout", type=float, default=600, help="wall-clock seconds per ride")
    ap.add_argument("--no-readme", action="store_true", help="print only, leave README.md alone")
    ap.add_argument("--write-par", action="store_true",
                    help="write the suggested par into gen_courses.py and regenerate the courses")
    a = ap.parse_args()
    if not os.access(a.exe, os.X_OK):
        sys.exit(f"{a.exe} is not there: build the game first")

    results = {}
    with cf.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futs = {pool.submit(ride, a.exe, n, b, a.timeout): (n, b) for n in a.courses for b in a.bikes}
        for f in cf.as_completed(futs):
            n, b = futs[f]
            t, fell, tail = f.result()
            results[(n, b)] = (t, fell)
            print(f"course {n:2d} bike {b}: {cell((t, fell))}", file=sys.stderr, flush=True)
            if t is None:
                print("  " + tail.replace("\n", "\n  "), file=sys.stderr)

    bad = False
    pars = {}
    print(f"{'course':>6} {'par':>4} {'best':>7} {'worst':>7} {'suggested par':>13}   " +
          " ".join(f"{'bike ' + str(b):>8}" for b in a.bikes))
    for n in a.courses:
        rs = [results[(n, b)] for b in a.bikes]
        times = [t for t, _ in rs if t is not None]
        bad |= any(t is None or fell for t, fell in rs)
        best = min(times) if times else None
        sug = suggested_par(best) if best else None
        if sug:
            pars[n] = sug
        par = course_par(n)
        over = [t for t in times if par and t > 1.6 * par]
        print(f"{n:6d} {par or '-':>4} {best or 0:7.2f} {max(times) if times else 0:7.2f} {sug or '-':>13}   " +
              " ".join(f"{cell(r):>8}" for r in rs) + ("   over 1.6 x par" if over else ""))
    if a.write_par and pars:
        write_par(pars)
        print("par written into gen_courses.py; course files regenerated", file=sys.stderr)
    if not a.no_readme:
        update_readme(results, a.bikes)
        print("README.md career table updated", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
