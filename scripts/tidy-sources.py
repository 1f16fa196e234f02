#!/usr/bin/env python3
"""Runs clang-tidy over the program's sources, a folder at a time.

clang-tidy spends most of its time on the Qt and standard headers each source includes, not on
the source itself: reading a folder's sources as one translation unit (a file that includes each
of them) checks the same code for a fraction of the time. Sources that cannot be read together
(two of them define the same name in an anonymous namespace, say) are read one by one instead,
and the script says so.

Usage: tidy-sources.py CONFIG COMPILE_COMMANDS_DIR SOURCE_ROOT WORK_DIR JOBS
Prints clang-tidy's findings; exits 1 when there are any.
"""

import collections
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys


def command_without_source(entry):
    """The entry's compiler arguments without its source and its output."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg not in ("-c", entry["file"]):
            kept.append(arg)
    return kept


def tidy(config, database, source):
    run = subprocess.run(
        ["clang-tidy", "-quiet", "--config-file=" + config, "-p", database, source],
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        text=True,
        check=False,
    )
    return run.returncode, run.stdout


def main():
    config, commands_dir, work, jobs = sys.argv[1], sys.argv[2], sys.argv[4], int(sys.argv[5])
    root = os.path.abspath(sys.argv[3])
    with open(os.path.join(commands_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)

    # Sources of one folder built with the same flags are read together.
    groups = collections.OrderedDict()
    for entry in entries:
        source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
        if not source.startswith(root + os.sep):
            continue
        args = command_without_source(entry)
        key = (os.path.dirname(source), entry["directory"], tuple(args))
        groups.setdefault(key, []).append(source)

    os.makedirs(work, exist_ok=True)
    database = []
    units = []
    for number, ((folder, directory, args), sources) in enumerate(groups.items()):
        if len(sources) == 1:
            unit = sources[0]
        else:
            unit = os.path.join(work, "unit%02d_%s.cpp" % (number, os.path.relpath(folder, root).replace(os.sep, "_")))
            with open(unit, "w", encoding="utf-8") as f:
                for source in sorted(sources):
                    f.write('#include "%s" // NOLINT(bugprone-suspicious-include)\n' % source)
        database.append({"directory": directory, "file": unit, "arguments": list(args) + ["-c", unit]})
        for source in sources:
            database.append({"directory": directory, "file": source, "arguments": list(args) + ["-c", source]})
        units.append((unit, sources))
    with open(os.path.join(work, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(database, f)

    def check(unit_and_sources):
        unit, sources = unit_and_sources
        status, output = tidy(config, work, unit)
        if len(sources) > 1 and "[clang-diagnostic-error" in output:
            name = os.path.relpath(os.path.dirname(sources[0]), root)
            note = "clang-tidy: the sources of %s do not compile as one file; read one by one\n" % name
            results = [tidy(config, work, source) for source in sources]
            return max(s for s, _ in results), note + "".join(o for _, o in results)
        return status, output

    # The largest first, so that the last to end is a small one.
    units.sort(key=lambda unit: -len(unit[1]))
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for status, output in pool.map(check, units):
            lines = [line for line in output.splitlines() if not line.endswith(" warnings generated.")]
            if lines:
                print("\n".join(lines))
            failed = failed or status != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
