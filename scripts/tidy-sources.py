#!/usr/bin/env python3
"""Runs clang-tidy over the program's sources, those built with the same flags together.

clang-tidy spends most of its time on the Qt and standard headers each source includes, not on
the source itself: reading a library's sources as one translation unit (a file that includes each
of them) checks the same code for a fraction of the time. Sources that cannot be read together
(two of them define the same name in an anonymous namespace, say) are read a folder at a time,
and a folder that still cannot be read as one source by source; the script says so.

Usage: tidy-sources.py CONFIG COMPILE_COMMANDS_DIR SOURCE_ROOT WORK_DIR JOBS
Prints clang-tidy's findings; exits 1 when there are any.
"""

import collections
import concurrent.futures
import itertools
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

    # Sources built with the same flags are read together.
    groups = collections.OrderedDict()
    for entry in entries:
        source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
        if not source.startswith(root + os.sep):
            continue
        args = command_without_source(entry)
        groups.setdefault((entry["directory"], tuple(args)), []).append(source)

    # Each source's own command, for the sources read one by one.
    os.makedirs(work, exist_ok=True)
    database = []
    for (directory, args), sources in groups.items():
        for source in sources:
            database.append(
                {"directory": directory, "file": source, "arguments": list(args) + ["-c", source]}
            )
    with open(os.path.join(work, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(database, f)
    made = itertools.count()

    def unit_of(directory, args, sources):
        """A source that includes `sources`, and the folder of its compile command."""
        if len(sources) == 1:
            return sources[0], work
        folder = os.path.join(work, "unit%03d" % next(made))
        os.makedirs(folder)
        unit = os.path.join(folder, "unit.cpp")
        with open(unit, "w", encoding="utf-8") as f:
            for source in sorted(sources):
                f.write('#include "%s" // NOLINT(bugprone-suspicious-include)\n' % source)
        with open(os.path.join(folder, "compile_commands.json"), "w", encoding="utf-8") as f:
            command = {"directory": directory, "file": unit, "arguments": list(args) + ["-c", unit]}
            json.dump([command], f)
        return unit, folder

    def check(directory, args, sources):
        """Checks `sources` as one file; when they do not compile as one, a folder at a time, and
        then one by one."""
        unit, commands = unit_of(directory, args, sources)
        status, output = tidy(config, commands, unit)
        if len(sources) == 1 or "[clang-diagnostic-error" not in output:
            return status, output
        folders = collections.OrderedDict()
        for source in sources:
            folders.setdefault(os.path.dirname(source), []).append(source)
        if len(folders) > 1:
            print("clang-tidy: the sources of %s do not compile as one file; read a folder at a time"
                  % ", ".join(os.path.relpath(folder, root) for folder in folders))
            parts = list(folders.values())
        else:
            name = os.path.relpath(next(iter(folders)), root)
            print("clang-tidy: the sources of %s do not compile as one file; read one by one" % name)
            parts = [[source] for source in sources]
        results = [check(directory, args, part) for part in parts]
        return max(s for s, _ in results), "".join(o for _, o in results)

    units = [(directory, args, sources) for (directory, args), sources in groups.items()]
    # The largest first, so that the last to end is a small one.
    units.sort(key=lambda unit: -len(unit[2]))
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for status, output in pool.map(lambda unit: check(*unit), units):
            lines = [line for line in output.splitlines() if not line.endswith(" warnings generated.")]
            if lines:
                print("\n".join(lines))
            failed = failed or status != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
