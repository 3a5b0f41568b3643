"""The Python package insol: the module _insol built by the project's CMake build (the target
insol_python, pybind11), beside the package's Python code and its own copy of the default
coefficient file INSOL.IN. The version is the CMake project's.

Built by pip from pyproject.toml; CMake, a C++20 compiler, python3-dev, pybind11-dev and numpy
must be there (no index is needed), and pip's --no-build-isolation uses the system's setuptools.
"""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"project\(insol VERSION ([0-9.]+)", cmake.read())
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeExtension(Extension):
    """The module that CMake builds: no sources of setuptools' own."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class BuildWithCMake(build_ext):
    """Configures the project for the Python module alone and builds it with this interpreter."""

    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        os.makedirs(build, exist_ok=True)
        configure = [
            "cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}", "-DINSOL_WITH_PYTHON=ON",
            "-DINSOL_WITH_TESTS=OFF", "-DINSOL_WITH_BENCHMARKS=OFF", "-DINSOL_WITH_GRID=OFF",
            "-DINSOL_WITH_PICTURES=OFF",
        ]
        subprocess.run(configure, check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", build, "--target", "insol_python", "-j", jobs],
                       check=True)
        built = [name for name in os.listdir(os.path.join(build, "python", "insol"))
                 if name.startswith("_insol") and name.endswith(".so")]
        if len(built) != 1:
            raise RuntimeError(f"expected one built module in {build}/python/insol, got {built}")
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(build, "python", "insol", built[0]), target)


class BuildPackage(build_py):
    """The package's Python code, its coefficient file, and where it finds it: inside itself."""

    def run(self):
        super().run()
        package = os.path.join(self.build_lib, "insol")
        os.makedirs(package, exist_ok=True)
        shutil.copyfile(os.path.join(ROOT, "data", "INSOL.IN"), os.path.join(package, "INSOL.IN"))
        with open(os.path.join(ROOT, "python", "insol", "_locations.py.in"),
                  encoding="utf-8") as template:
            text = template.read()
        text = text.replace("@INSOL_COEFFICIENTS_FROM_PACKAGE@", "INSOL.IN")
        text = text.replace("@INSOL_SOURCE_COEFFICIENTS@", "")
        with open(os.path.join(package, "_locations.py"), "w", encoding="utf-8") as locations:
            locations.write(text)


setup(
    name="insol",
    version=project_version(),
    description="Daily insolation at the top of the atmosphere from the astronomical solution",
    python_requires=">=3.9",
    # numpy (and xarray, dask, for the functions that use them) come from the system's packages
    # (python3-numpy, ...): named as requirements, they would send pip to an index for them.
    packages=["insol"],
    package_dir={"insol": "python/insol"},
    exclude_package_data={"insol": ["*.in"]},
    ext_modules=[CMakeExtension("insol._insol")],
    cmdclass={"build_ext": BuildWithCMake, "build_py": BuildPackage},
    # Not build/, the project's own CMake build folder.
    options={"build": {"build_base": "build-pip"}},
    zip_safe=False,
)
