"""The notebooks of examples/notebooks, executed as a user runs them (jupyter nbconvert --execute,
in a folder of their own), each showing the value it is about; committed without outputs.

Run by CTest with PYTHONPATH at the build's python folder and INSOL_SOURCE at the source tree.
"""
import glob
import json
import os
import re
import shutil
import subprocess

import pytest

FOLDER = os.path.join(os.environ["INSOL_SOURCE"], "examples", "notebooks")
# What each notebook prints, from the library's values.
EXPECTED = {
    "65N_june_insolation.ipynb": r"today 480\.08 W m-2; range 436\.3 to 559\.7 W m-2",
    "latitude_season_map.ipynb": r"largest change at 6 ka 36\.9 W m-2; at 64N in June 26\.6 W m-2",
    "caloric_summer.ipynb": r"caloric summer today 5\.801 GJ m-2, threshold 191\.9 W m-2",
    "forcing_file.ipynb": r"\{'time': 365, 'latitude': 180, 'longitude': 36\} 01-01 12:00 "
                          r"506\.08 W m-2",
}


def test_every_notebook_is_checked_and_committed_without_outputs():
    names = sorted(os.path.basename(path) for path in glob.glob(os.path.join(FOLDER, "*.ipynb")))
    assert names == sorted(EXPECTED)
    for name in names:
        with open(os.path.join(FOLDER, name), encoding="utf-8") as file:
            cells = json.load(file)["cells"]
        assert all(not cell.get("outputs") and cell.get("execution_count") is None
                   for cell in cells if cell["cell_type"] == "code"), name


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_a_notebook_executes_and_shows_its_value(name, tmp_path):
    shutil.copy(os.path.join(FOLDER, name), tmp_path / name)
    # Jupyter, IPython and matplotlib keep their files in the test's own home folder.
    home = tmp_path / "home"
    home.mkdir()
    subprocess.run(["jupyter", "nbconvert", "--to", "notebook", "--execute", "--output",
                    "executed.ipynb", name], cwd=tmp_path, check=True, capture_output=True,
                   timeout=300, env=dict(os.environ, HOME=str(home)))
    with open(tmp_path / "executed.ipynb", encoding="utf-8") as file:
        cells = json.load(file)["cells"]
    text = "".join("".join(output.get("text", "")) for cell in cells
                   if cell["cell_type"] == "code" for output in cell.get("outputs", []))
    assert re.search(EXPECTED[name], text), text
