"""The README and the manual as a new user reads them: every shell and Python example run as
written, in order, from the root of a fresh copy of the repository with its own build of the
programs, the library and the Python module (as the two commands of the README leave it), each
printing what the text says it prints; the manual built by mkdocs --strict; the man pages read by
man. Blocks shown as console sessions are not run.

Run by CTest with INSOL_SOURCE at the source tree.
"""
import os
import re
import shutil
import subprocess

import pytest

SOURCE = os.environ["INSOL_SOURCE"]
# The README first, then the manual in the order of its pages (later examples use what earlier
# ones wrote into work/, as a reader's would).
PAGES = ["README.md"] + [os.path.join("docs", name) for name in (
    "classic.md", "grid.md", "year.md", "forcing.md", "orbit-tables.md", "pictures.md",
    "cpp.md", "python.md", "explorer.md", "checks.md", "performance.md", "layout.md")]
BLOCK = re.compile(r"```(\w*)\n(.*?)```", re.S)


def examples(page):
    """The page's runnable blocks: (language, code, expected output or None). A block is expected
    to print the lines of the plain block after it when the text between them says "prints"; a
    Python block, what the comments of its print lines say after "prints" (up to a trailing
    "...")."""
    with open(os.path.join(SOURCE, page), encoding="utf-8") as file:
        text = file.read()
    blocks = list(BLOCK.finditer(text))
    found = []
    for i, block in enumerate(blocks):
        language, code = block.group(1), block.group(2)
        if language not in ("sh", "python"):
            continue
        expected = None
        if i + 1 < len(blocks) and blocks[i + 1].group(1) == "":
            between = text[block.end():blocks[i + 1].start()]
            if "prints" in between:
                expected = blocks[i + 1].group(2)
        if language == "python":
            said = [comment.rstrip(".").strip() for comment in
                    re.findall(r"(?m)^\s*print\(.*\)\s+# prints (.*)$", code)]
            expected = "\n".join(said) if said else None
        found.append((language, code, expected))
    return found


@pytest.fixture(scope="module")
def checkout(tmp_path_factory):
    """A copy of the repository's files, built in its own build/ (everything the examples use:
    the programs, the library and the Python module), so that nothing is written outside."""
    root = tmp_path_factory.mktemp("checkout") / "insol"
    shutil.copytree(SOURCE, root, symlinks=True, ignore=shutil.ignore_patterns(
        "build*", ".git", "work", "site", "v", "*.egg-info", "__pycache__", "out"))
    subprocess.run(["cmake", "-S", ".", "-B", "build", "-DINSOL_WITH_TESTS=OFF",
                    "-DINSOL_WITH_WEB=OFF"], cwd=root, check=True, capture_output=True)
    subprocess.run(["cmake", "--build", "build", "-j", str(os.cpu_count() or 1)], cwd=root,
                   check=True, capture_output=True)
    return root


def environment(home):
    """The user's environment without the build tree's package on the path, and a home folder of
    the test's own (pip, matplotlib and the like keep their caches there)."""
    variables = dict(os.environ, HOME=str(home))
    variables.pop("PYTHONPATH", None)
    return variables


def test_every_example_runs_as_written_and_prints_what_it_says(checkout, tmp_path):
    ran = 0
    for page in PAGES:
        for number, (language, code, expected) in enumerate(examples(page), 1):
            if language == "sh":
                command = ["bash", "-e", "-c", code]
                variables = environment(tmp_path)
            else:
                command = ["/usr/bin/python3", "-B", "-c", code]
                variables = dict(environment(tmp_path), MPLBACKEND="Agg",
                                 PYTHONPATH=str(checkout / "build" / "python"))
            run = subprocess.run(command, cwd=checkout, env=variables, capture_output=True,
                                 text=True, timeout=600)
            where = f"{page}, example {number}:\n{code}\n{run.stdout[-2000:]}\n{run.stderr[-2000:]}"
            assert run.returncode == 0, where
            if expected is not None:
                for line in expected.splitlines():
                    assert line.rstrip() in run.stdout, f"{where}\nmissing: {line!r}"
            ran += 1
    assert ran > 20


def test_the_manual_builds_without_a_warning(tmp_path):
    subprocess.run(["mkdocs", "build", "--strict", "-f", os.path.join(SOURCE, "mkdocs.yml"),
                    "-d", str(tmp_path / "site")], check=True, capture_output=True)
    assert (tmp_path / "site" / "index.html").exists()
    assert (tmp_path / "site" / "grid" / "index.html").exists()


@pytest.mark.parametrize("program", ["insol", "insol-grid", "insol-plot"])
def test_the_man_pages_read_as_manuals(program):
    page = subprocess.run(["man", "-l", os.path.join(SOURCE, "docs", "man", f"{program}.1")],
                          check=True, capture_output=True, text=True,
                          env=dict(os.environ, MANWIDTH="80")).stdout
    page = re.sub(r".\x08", "", page)  # the overstrikes of bold and underline
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "FILES" if program == "insol"
                    else "OPTIONS", "SEE ALSO"):
        assert heading in page, (program, heading)
    assert program in page.split("SYNOPSIS")[1]
