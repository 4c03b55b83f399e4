#!/usr/bin/env python3
"""Proves that a library cannot include a header of a layer above it.

The probe is compiled exactly as the library's own sources are (their command
in compile_commands.json), and includes first a header the library may see
and then one it must not:

    upward_include_probe.py <build dir> <target> <allowed header> <refused header>

It passes only when the compiler finds the allowed header and stops at the
refused one because that is not on the library's include path. The refused
header must exist in the source tree, so that the failure is the layer's and
not a missing file's.
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile


def library_command(build_dir, target):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    marker = "/CMakeFiles/%s.dir/" % target
    for entry in entries:
        args = entry.get("arguments") or shlex.split(entry["command"])
        if "-o" in args and marker in "/" + args[args.index("-o") + 1]:
            return entry["directory"], args
    sys.exit("no compile command of the target %s in %s" % (target, build_dir))


def probe_command(args, probe):
    # The library's compiler and flags, the probe in place of its source.
    out, skip = [], 0
    for arg in args:
        if skip:
            skip -= 1
            continue
        if arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if arg in ("-MD", "-MMD"):
            continue
        out.append(arg)
    return out + ["-fsyntax-only", probe]


def main():
    build_dir, target, allowed, refused = sys.argv[1:5]
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for header in (allowed, refused):
        if not os.path.isfile(os.path.join(source_dir, header)):
            sys.exit("%s is not in the source tree: the probe row is out of date" % header)
    directory, args = library_command(build_dir, target)
    with tempfile.TemporaryDirectory() as scratch:
        probe = os.path.join(scratch, "probe.cpp")
        with open(probe, "w", encoding="utf-8") as f:
            f.write('#include "%s"\n#include "%s"\n' % (allowed, refused))
        run = subprocess.run(probe_command(args, probe), cwd=directory, capture_output=True, text=True)
    errors = [line for line in run.stderr.splitlines() if "error" in line]
    expected = "%s: No such file or directory" % refused
    if run.returncode != 0 and errors and expected in errors[0]:
        print("%s refuses %s" % (target, refused))
        return 0
    if run.returncode == 0:
        print("%s includes %s, a header of a layer above it" % (target, refused))
    else:
        print("the probe of %s failed for another reason:\n%s" % (target, run.stderr))
    return 1


if __name__ == "__main__":
    sys.exit(main())
