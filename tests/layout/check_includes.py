#!/usr/bin/python3
"""Each part of the source includes only the parts it may use, so that a file's folder tells a
reader what it may include:

    bindings (python/)        tools (src/tools/grid, src/tools/plot)     classic program (src/run)
            |                      |                 |                        |        |
            v                      v                 v                        v        v
    batch kernel (src/kernel) <----+      I/O layer (src/io), pictures (src/pictures),
            |                             shared formats (src/formats)
            v
    core (src/common, src/astro, src/solar; public headers in include/insol)

The core includes nothing above it and no system interface beyond standard C++ (no POSIX, no
console); its public headers include only the core's. The Python module and the explorer's
WebAssembly bindings (web/) include public headers only, as any client would; so do the tools,
which take the kernel through its public headers. Usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

CORE = {"common", "astro", "solar"}
KERNEL_HEADERS = {"date_text.hpp", "grid.hpp", "grid_layout.hpp", "grid_values.hpp", "points.hpp",
                  "request.hpp"}
# What each part's quoted includes may name: the first folder of the path (insol/ is the public
# headers), or, for the tools, the tool's own folder.
ALLOWED = {
    "include": {"insol"},
    "common": {"insol", "common"},
    "astro": {"insol", "common", "astro"},
    "solar": {"insol", "common", "astro", "solar"},
    "kernel": {"insol", "common", "astro", "solar", "kernel"},
    "io": {"insol", "io"},
    "formats": {"formats"},
    "pictures": {"pictures"},
    "run": {"insol", "common", "astro", "solar", "io", "formats", "run"},
    "tools/grid": {"insol", "io", "pictures", "tools/grid"},
    "tools/plot": {"insol", "io", "pictures", "formats", "tools/plot"},
    "python": {"insol"},
    "web": {"insol"},
    "examples": set(),
}
# System headers that the core and the kernel may not use: POSIX and the console.
SYSTEM = re.compile(r"^(unistd|fcntl|pthread|signal|sys/.*|iostream)\.?h?$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def part_of(path):
    parts = path.parts
    if parts[0] == "src":
        return "/".join(parts[1:3]) if parts[1] == "tools" else parts[1]
    return parts[0]


def target_of(name):
    first = name.split("/")[0]
    return "/".join(name.split("/")[:2]) if first == "tools" else first


def faults(root):
    for path in sorted(root.glob("**/*")):
        relative = path.relative_to(root)
        if path.suffix not in (".hpp", ".cpp", ".in") or relative.parts[0] not in (
                "include", "src", "python", "web", "examples"):
            continue
        part = part_of(relative)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, name = match.group(1) == '"', match.group(2)
            where = f"{relative}:{number}: {part} includes {name}"
            if quoted and target_of(name) not in ALLOWED[part]:
                yield where
            if part == "examples" and not (not quoted and name.startswith("insol/")) \
                    and "/" in name:
                yield where
            if (part in CORE or part == "include" or part == "kernel") and not quoted \
                    and SYSTEM.match(name):
                yield where + " (a system interface)"
            if (part in CORE or (part == "include" and path.name not in KERNEL_HEADERS
                                 and path.name != "insol.hpp")) \
                    and pathlib.PurePath(name).name in KERNEL_HEADERS:
                yield where + " (the kernel, above the core)"
            if part == "io" and quoted and name.startswith("insol/") and name != "insol/error.hpp":
                yield where + " (the I/O layer knows nothing of insolation)"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    found = list(faults(pathlib.Path(sys.argv[1])))
    for fault in found:
        print(fault)
    if found:
        sys.exit(f"{len(found)} includes cross the layout")
    print("every part includes only what it may use")


if __name__ == "__main__":
    main()
