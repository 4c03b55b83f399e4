#!/usr/bin/env python3
"""Checks that each library declares exactly the libraries its code includes.

    declared_deps_check.py <libraries file>

The libraries file is written at configure time, one library a line:
"<target> TAB <folders> TAB <declared dependencies>" (lists separated by
spaces). A library's files are those directly in its folders; a header
belongs to the library of the longest folder that holds it, so
cloud/forms/login_form.h is kv_cloud_forms's, not kv_cloud's. Every
"#include" of a project header in a library's files names the library that
owns it; the set of those (less the library itself) must equal the library's
declared dependencies on other libraries. Project headers are included by
their path from the project root, never relative to the including file.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".cpp", ".def")


def read_libraries(path):
    libraries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip():
                continue
            target, folders, deps = (line.rstrip("\n").split("\t") + ["", ""])[:3]
            libraries[target] = (folders.split(), deps.split())
    return libraries


def owner_of(path, folder_owner):
    folder = os.path.dirname(path)
    while folder:
        if folder in folder_owner:
            return folder_owner[folder]
        folder = os.path.dirname(folder)
    return None


def main():
    libraries = read_libraries(sys.argv[1])
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder_owner = {folder: target for target, (folders, _) in libraries.items() for folder in folders}
    top_folders = {entry for entry in os.listdir(source_dir) if os.path.isdir(os.path.join(source_dir, entry))}
    faults = []
    for target, (folders, declared) in sorted(libraries.items()):
        used = {}
        for folder in folders:
            for name in sorted(os.listdir(os.path.join(source_dir, folder))):
                path = os.path.join(folder, name)
                if not name.endswith(SOURCE_SUFFIXES) or not os.path.isfile(os.path.join(source_dir, path)):
                    continue
                with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for header in INCLUDE.findall(text):
                    if header.split("/")[0] not in top_folders:
                        if os.path.exists(os.path.join(source_dir, folder, header)):
                            faults.append("%s includes %s by a path relative to itself" % (path, header))
                        continue
                    other = owner_of(header, folder_owner)
                    if other and other != target:
                        used.setdefault(other, path + " includes " + header)
        declared_libraries = {dep for dep in declared if dep in libraries}
        for missing in sorted(set(used) - declared_libraries):
            faults.append("%s does not declare %s (%s)" % (target, missing, used[missing]))
        for extra in sorted(declared_libraries - set(used)):
            faults.append("%s declares %s but includes none of its headers" % (target, extra))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("%d libraries declare what they include" % len(libraries))
    return 0


if __name__ == "__main__":
    sys.exit(main())
