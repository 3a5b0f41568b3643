"""The package as a Python user installs it: pip install from a copy of the repository into a
virtual environment, then a script in another folder that gets the bits of insol-grid, with the
default coefficient file found inside the installed package; and pip wheel.

Run by CTest beside test_insol.py (INSOL_SOURCE, INSOL_GRID).
"""
import os
import shutil
import subprocess
import zipfile

import pytest

SOURCE = os.environ["INSOL_SOURCE"]


@pytest.fixture(scope="module")
def clean_environment(tmp_path_factory):
    """The environment without the build tree's package on the path, with a home folder of the
    test's own (for pip's cache)."""
    environment = dict(os.environ, HOME=str(tmp_path_factory.mktemp("home")))
    environment.pop("PYTHONPATH", None)
    return environment


@pytest.fixture(scope="module")
def repository(tmp_path_factory):
    """A copy of the repository's files, as a fresh clone has them."""
    copy = tmp_path_factory.mktemp("clone") / "insol"
    shutil.copytree(SOURCE, copy, ignore=shutil.ignore_patterns(
        "build*", ".git", "work", "site", "v", "*.egg-info", "__pycache__", "out"))
    return copy


@pytest.fixture(scope="module")
def environment(repository, clean_environment, tmp_path_factory):
    """A virtual environment with the system's packages, and insol installed by pip into it."""
    venv = tmp_path_factory.mktemp("venv") / "v"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)],
                   check=True)
    subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation", "."],
                   cwd=repository, check=True, env=clean_environment, capture_output=True)
    return venv


def test_pip_install_gives_a_package_that_computes_the_bits_of_insol_grid(
        environment, clean_environment, tmp_path):
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    script = (
        "import os, insol\n"
        "print(insol.__version__)\n"
        "print(os.path.dirname(insol.__file__))\n"
        "print(insol.default_coefficient_places()[1])\n"
        "w, h = insol.daily_insolation([65.0, -45.0, 90.0], [90.0, 270.0, 100.0],\n"
        "                              [0.0, -21.0, 6.0])\n"
        "print(' '.join(repr(float(v)) for v in [*w, *h]))\n")
    run = subprocess.run([str(environment / "bin" / "python"), "-c", script], cwd=elsewhere,
                         check=True, capture_output=True, text=True, env=clean_environment)
    version, folder, coefficients, values = run.stdout.splitlines()
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as cmake:
        assert f"project(insol VERSION {version} " in cmake.read()
    assert folder.startswith(str(environment))
    assert coefficients == os.path.join(folder, "INSOL.IN")
    with open(coefficients, "rb") as packaged, \
            open(os.path.join(SOURCE, "data", "INSOL.IN"), "rb") as shipped:
        assert packaged.read() == shipped.read()

    expected = []
    for latitude, longitude, epoch in ((65, 90, 0), (-45, 270, -21), (90, 100, 6)):
        csv = subprocess.run(
            [os.environ["INSOL_GRID"], "--coefficients", coefficients, "--epochs", str(epoch),
             "--latitudes", str(latitude), "--longitudes", str(longitude)],
            check=True, capture_output=True, text=True).stdout.splitlines()
        expected.append(csv[1].split(",")[3:5])
    numbers = [float(v) for v in values.split()]
    assert numbers[:3] == [float(row[0]) for row in expected]
    assert numbers[3:] == [float(row[1]) for row in expected]


def test_pip_wheel_builds_a_wheel_with_the_module_and_its_coefficient_file(
        environment, clean_environment, repository, tmp_path):
    subprocess.run([str(environment / "bin" / "pip"), "wheel", "--no-build-isolation", ".",
                    "-w", str(tmp_path)], cwd=repository, check=True, env=clean_environment,
                   capture_output=True)
    wheels = list(tmp_path.glob("insol-*.whl"))
    assert len(wheels) == 1
    names = zipfile.ZipFile(wheels[0]).namelist()
    assert "insol/INSOL.IN" in names and "insol/_locations.py" in names
    package = os.path.join(SOURCE, "python", "insol")
    modules = {f"insol/{name}" for name in os.listdir(package) if name.endswith(".py")}
    assert "insol/__init__.py" in modules and modules <= set(names), sorted(modules - set(names))
    assert any(name.startswith("insol/_insol") and name.endswith(".so") for name in names)
