#!/usr/bin/env python3
"""Where a build's time went, from its .ninja_log.

    python3 cmake/ninja_log_summary.py build/.ninja_log [--top 30] [--targets 15]

Reads the newest run of every step (a step with several outputs counts once), sums the step
times by kind (compile, moc, rcc, qmlcachegen, protoc, link, ...) and lists the longest steps.
Step times in .ninja_log are wall-clock times, which a busy machine stretches. For CPU times,
configure a fresh build folder with /usr/bin/time as the compiler and linker launcher and read its
log with --cpu (README.md, "Build time"):

    cmake -B build-cpu -G Ninja -DCMAKE_BUILD_TYPE=CI \
      "-DCMAKE_CXX_COMPILER_LAUNCHER=/usr/bin/time;-a;-o;/tmp/cpu.log;-f;%U %S %e|%C" \
      "-DCMAKE_CXX_LINKER_LAUNCHER=/usr/bin/time;-a;-o;/tmp/cpu.log;-f;%U %S %e|%C"
    ninja -C build-cpu && python3 cmake/ninja_log_summary.py --cpu /tmp/cpu.log
"""
import argparse
import collections
import os
import re
import sys


def kind_of(output: str) -> str:
    name = os.path.basename(output)
    if name.endswith((".gch", ".pch")):
        return "pch"
    if name.endswith(".o"):
        if name.startswith("mocs_compilation") or name.startswith("moc_"):
            return "compile:moc"
        if "/qmlcache/" in output or "qmltyperegistrations" in name or name.endswith("_qmlcache_loader.cpp.o"):
            return "compile:qml"
        if name.startswith("qrc_"):
            return "compile:rcc"
        if name.endswith(".pb.cc.o"):
            return "compile:protobuf"
        if "_plugin_import" in name or name.endswith("_init.cpp.o") or "plugin.cpp.o" in name:
            return "compile:qml"
        if name.startswith("unity_"):
            return "compile:unity"
        return "compile"
    if name.endswith(".a"):
        return "archive"
    if name == "timestamp" and "_autogen" in output:
        return "moc"
    if name.endswith((".pb.cc", ".pb.h")):
        return "protoc"
    if name.startswith("qrc_") or name.endswith(".qrc"):
        return "rcc"
    if "/qmlcache/" in output and name.endswith(".cpp"):
        return "qmlcachegen"
    if "qmltyperegistrations" in name or name.endswith(".qmltypes"):
        return "qmltyperegistrar"
    if "metatypes" in name:
        return "moc"
    if "." not in name or re.search(r"\.so(\.\d+)*$", name):
        return "link"
    return "other"


def read_log(path: str):
    """The newest entry of each output: (start_ms, end_ms, output, command hash)."""
    newest = {}
    with open(path, encoding="utf-8") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            sys.exit(f"{path}: not a ninja log")
        for line in log:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 5:
                continue
            start, end, _mtime, output, cmd_hash = parts
            newest[output] = (int(start), int(end), output, cmd_hash)
    return newest.values()


def steps_of(entries):
    """One step per command: outputs that share a command hash and times are one step."""
    steps = {}
    for start, end, output, cmd_hash in entries:
        if os.path.isabs(output):
            continue  # ninja logs each output of a custom command twice, the second time absolute
        key = (start, end, cmd_hash)
        if key in steps:
            steps[key]["outputs"].append(output)
        else:
            steps[key] = {"start": start, "end": end, "outputs": [output]}
    for step in steps.values():
        kinds = {kind_of(o) for o in step["outputs"]}
        # A step with several outputs takes the most telling kind.
        for k in ("pch", "moc", "protoc", "qmlcachegen", "qmltyperegistrar", "rcc"):
            if k in kinds:
                step["kind"] = k
                break
        else:
            step["kind"] = sorted(kinds)[0]
        step["ms"] = step["end"] - step["start"]
    return list(steps.values())


def read_cpu_log(path: str):
    """Steps from a /usr/bin/time log ("%U %S %e|%C" per command): CPU seconds and the output.
    A step run more than once (an interrupted build, a fix and a rebuild) counts with its last run."""
    steps = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            head, sep, command = line.rstrip("\n").partition("|")
            fields = head.split()
            if not sep or len(fields) != 3:
                continue
            try:
                user, system, _elapsed = (float(f) for f in fields)
            except ValueError:
                continue
            args = command.split()
            output = args[args.index("-o") + 1] if "-o" in args[:-1] else command[:80]
            if output.startswith("/tmp/"):
                output = next((a for a in args if a.endswith((".o", ".gch"))), output)
            steps[output] = {"start": 0, "end": 0, "outputs": [output], "kind": kind_of(output),
                             "ms": round((user + system) * 1000)}
    return list(steps.values())


def target_of(output: str) -> str:
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if match:
        return match.group(1)
    match = re.search(r"([^/]+)_autogen/", output)
    if match:
        return match.group(1)
    name = os.path.basename(output)
    match = re.fullmatch(r"lib(.+)\.a", name)
    return match.group(1) if match else name


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("log", nargs="?", default="build/.ninja_log")
    parser.add_argument("--cpu", metavar="TIME_LOG", help="read CPU times from a /usr/bin/time launcher log instead")
    parser.add_argument("--top", type=int, default=30, help="longest steps to list")
    parser.add_argument("--targets", type=int, default=15, help="costliest targets to list (0: none)")
    args = parser.parse_args()

    steps = read_cpu_log(args.cpu) if args.cpu else steps_of(read_log(args.log))
    if not steps:
        sys.exit("no steps in the log")
    total = sum(s["ms"] for s in steps)
    wall = max(s["end"] for s in steps) - min(s["start"] for s in steps)

    by_kind = collections.defaultdict(lambda: [0, 0])
    for s in steps:
        by_kind[s["kind"]][0] += 1
        by_kind[s["kind"]][1] += s["ms"]
    if args.cpu:
        print(f"{len(steps)} compile and link steps, CPU {total / 1000:.1f} s")
    else:
        print(f"{len(steps)} steps, step time {total / 1000:.1f} s, wall {wall / 1000:.1f} s "
              f"(parallelism {total / max(wall, 1):.2f})")
    print(f"{'kind':<18}{'steps':>7}{'seconds':>10}{'share':>8}")
    for kind, (count, ms) in sorted(by_kind.items(), key=lambda kv: -kv[1][1]):
        print(f"{kind:<18}{count:>7}{ms / 1000:>10.1f}{100 * ms / total:>7.1f}%")

    if args.targets:
        by_target = collections.defaultdict(lambda: [0, 0])
        for s in steps:
            t = target_of(s["outputs"][0])
            by_target[t][0] += 1
            by_target[t][1] += s["ms"]
        print(f"\ncostliest {args.targets} targets")
        for t, (count, ms) in sorted(by_target.items(), key=lambda kv: -kv[1][1])[: args.targets]:
            print(f"{ms / 1000:>8.1f} s {count:>5} steps  {t}")

    print(f"\nlongest {args.top} steps")
    for s in sorted(steps, key=lambda s: -s["ms"])[: args.top]:
        print(f"{s['ms'] / 1000:>8.1f} s  {s['kind']:<16} {s['outputs'][0]}")


if __name__ == "__main__":
    main()
