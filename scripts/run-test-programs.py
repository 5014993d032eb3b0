#!/usr/bin/env python3
"""Runs every test program of a build once whole, in shuffled order and twice in a row.

CTest runs each case in a process of its own, which hides state one case leaves for the next.
Here every program runs all its cases in one process, as CTest would start it: the same launcher
(an X server of its own, for one), working folder and environment, with the test environment
(offscreen, no Chromium sandbox, C.UTF-8) beneath the properties CTest adds.

Usage: scripts/run-test-programs.py BUILD_DIR [--jobs N] [--repeat N]
"""
import argparse
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

BASE_ENVIRONMENT = {
    "QT_QPA_PLATFORM": "offscreen",
    "QTWEBENGINE_DISABLE_SANDBOX": "1",
    "LC_ALL": "C.UTF-8",
}


def case_costs(build_dir):
    """Seconds each case took in CTest's runs so far (its cost data), by case name."""
    costs = {}
    try:
        with open(os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")) as data:
            for line in data:
                if line.startswith("---"):
                    break  # the failed cases follow
                name, _, cost = line.rstrip("\n").rpartition(" ")
                name = name.rpartition(" ")[0]
                try:
                    costs[name] = float(cost)
                except ValueError:
                    pass
    except OSError:
        pass
    return costs


def programs(build_dir):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, check=True,
                             capture_output=True, text=True).stdout
    costs = case_costs(build_dir)
    found = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or []
        cut = next((i for i, arg in enumerate(command) if arg.startswith("--gtest_filter=")), None)
        if cut is None:
            continue  # not a GoogleTest case
        launch = tuple(command[:cut])
        cost = costs.get(test.get("name"), 1.0)
        if launch in found:
            found[launch][2].append(cost)
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = dict(os.environ)
        environment.update(BASE_ENVIRONMENT)
        for entry in properties.get("ENVIRONMENT", []):
            name, _, value = entry.partition("=")
            environment[name] = value
        found[launch] = [properties.get("WORKING_DIRECTORY", build_dir), environment, [cost]]
    return found


def whole_run_estimate(costs):
    """A program's time run whole: its cases' times under CTest less the start-up each paid
    there (about the time of its quickest case), paid once."""
    start_up = min(costs)
    return sum(costs) - start_up * (len(costs) - 1)


def run(launch, folder, environment, repeat, timeout):
    name = os.path.basename(next((a for a in reversed(launch) if os.sep in a), launch[-1]))
    started = time.monotonic()
    try:
        result = subprocess.run(list(launch) + ["--gtest_shuffle", f"--gtest_repeat={repeat}"],
                                cwd=folder, env=environment, capture_output=True, text=True,
                                errors="replace", timeout=timeout)
        code, output = result.returncode, result.stdout + result.stderr
    except subprocess.TimeoutExpired as expired:
        code, output = "timeout", (expired.stdout or b"").decode(errors="replace") if isinstance(
            expired.stdout, bytes) else (expired.stdout or "")
    return name, code, time.monotonic() - started, output


def failure_digest(output):
    """The failures of every repetition, with the lines that lead up to each: the tail alone
    may hold only a later repetition that passed."""
    lines = output.splitlines()
    marks = [i for i, line in enumerate(lines)
             if line.endswith(": Failure") or line.startswith("[  FAILED  ]") or "terminate called" in line
             or "Segmentation fault" in line or "pure virtual" in line]
    if not marks:
        return ""
    keep = sorted({j for i in marks for j in range(max(0, i - 3), min(len(lines), i + 8))})
    digest = ["--- failures ---"]
    last = None
    for j in keep:
        if last is not None and j != last + 1:
            digest.append("...")
        digest.append(lines[j])
        last = j
    digest.append("--- end of failures; the output's tail follows ---")
    return "\n".join(digest[:400]) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--repeat", type=int, default=2)
    parser.add_argument("--timeout", type=int, default=1200)
    args = parser.parse_args()

    found = programs(os.path.abspath(args.build_dir))
    failed = []
    # The longest programs first (by what their cases took under CTest), so that no long one
    # starts last and runs on alone.
    order = sorted(found.items(), key=lambda item: (-whole_run_estimate(item[1][2]), item[0]))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = [pool.submit(run, launch, folder, env, args.repeat, args.timeout)
                for launch, (folder, env, _) in order]
        for job in jobs:
            name, code, seconds, output = job.result()
            status = "passed" if code == 0 else f"FAILED ({code})"
            print(f"{name}: {status} in {seconds:.0f} s", flush=True)
            if code != 0:
                failed.append(name)
                sys.stdout.write(failure_digest(output))
                sys.stdout.write(output[-20000:])
    if failed:
        print("Shuffled whole-program runs failed: " + ", ".join(failed))
        return 1
    print(f"All {len(found)} test programs passed whole, shuffled, {args.repeat} times in a row.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
