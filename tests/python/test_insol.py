"""The Python module insol as a scientist uses it: values to the bit, numpy broadcasting, threads,
clear refusals, and grids that equal insol-grid's NetCDF in xarray.

Run by CTest with PYTHONPATH at the build's python folder, INSOL_GRID at the built insol-grid and
INSOL_SOURCE at the source tree.
"""
import os
import re
import subprocess
import sys
import threading
import warnings

import numpy as np
import pytest
import xarray as xr

import insol

sys.path.insert(0, os.path.join(os.environ["INSOL_SOURCE"], "tests", "support"))
from same_rules import same_rule_cases  # noqa: E402

SOURCE = os.environ["INSOL_SOURCE"]
COEFFICIENTS = os.path.join(SOURCE, "data", "INSOL.IN")
GOLDEN = os.path.join(SOURCE, "tests", "data", "golden")


def golden(name):
    """The rows of a golden table as dicts of strings."""
    with open(os.path.join(GOLDEN, name), encoding="ascii") as file:
        lines = [line.rstrip("\n") for line in file if not line.startswith("#")]
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[1:]]


def same_bits(a, b):
    return np.array_equal(np.asarray(a, dtype=np.float64).view(np.uint64),
                          np.asarray(b, dtype=np.float64).view(np.uint64))


def test_orbital_elements_equal_the_reference_at_every_epoch():
    rows = golden("orbital_elements.tsv")
    epochs = np.array([float.fromhex(r["t"]) / 1000.0 for r in rows])
    elements = insol.orbital_elements(epochs, coefficients=COEFFICIENTS, threads=3)
    for name, column in (("eccentricity", "eccentricity"),
                         ("perihelion_longitude", "perihelionLongitude"),
                         ("precession_parameter", "precessionParameter"),
                         ("obliquity", "obliquity")):
        assert same_bits(elements[name], [float.fromhex(r[column]) for r in rows]), name


def test_insolation_and_dates_equal_the_reference():
    # The rows of the golden tables whose orbit is the series' at an epoch, on the Earth.
    rows = [r for r in golden("daily_insolation.tsv") if re.match(r"-?\d+ kyr,", r["label"])
            and abs(float.fromhex(r["PHI"])) <= 90.0]
    epochs = [float(r["label"].split(" kyr")[0]) for r in rows]
    w, h = insol.daily_insolation([float.fromhex(r["PHI"]) for r in rows],
                                  [float.fromhex(r["TLS"]) for r in rows], epochs,
                                  coefficients=COEFFICIENTS)
    assert len(rows) > 1500
    assert same_bits(w, [float.fromhex(r["insolation"]) for r in rows])
    assert same_bits(h, [float.fromhex(r["dayLength"]) for r in rows])

    days = [r for r in golden("true_longitude.tsv") if r["label"].startswith("epoch ")]
    tls = insol.true_longitude([int(r["MA"]) for r in days], [int(r["JA"]) for r in days],
                               [float(r["label"].split()[1]) for r in days],
                               coefficients=COEFFICIENTS, threads=4)
    assert same_bits(tls, [float.fromhex(r["TLS"]) for r in days])


def test_arguments_broadcast_like_numpy_ufuncs():
    latitude = np.array([[-45.0], [0.0], [65.0]])          # (3, 1)
    longitude = np.array([0.0, 90.0, 180.0, 270.0])        # (4,)
    w, h = insol.daily_insolation(latitude, longitude, -10, coefficients=COEFFICIENTS)
    assert w.shape == h.shape == (3, 4)
    for i, phi in enumerate(latitude[:, 0]):
        for j, tls in enumerate(longitude):
            one_w, one_h = insol.daily_insolation(phi, tls, -10, coefficients=COEFFICIENTS)
            assert np.isscalar(one_w) and same_bits(one_w, w[i, j]) and same_bits(one_h, h[i, j])
    elements = insol.orbital_elements(np.arange(6).reshape(2, 3), coefficients=COEFFICIENTS)
    assert elements["obliquity"].shape == (2, 3)
    assert insol.true_longitude([1, 6], [15, 21], [[0], [-5]]).shape == (2, 2)


def test_inputs_of_any_layout_give_the_values_of_plain_arrays():
    # Views read through their strides (backwards, transposed, a field of packed records, a
    # buffer at an odd offset, big-endian numbers) give the bits of plain contiguous arrays.
    latitude = np.array([-65.0, -10.5, 0.0, 45.0, 89.0])
    epochs = np.array([-21.0, 0.0, 3.5])
    records = np.zeros(5, dtype=[("flag", "i1"), ("latitude", "f8")])  # packed: 9 bytes each
    records["latitude"] = latitude
    odd = np.frombuffer(b"\0" + latitude.tobytes(), dtype=np.float64, offset=1)
    plain = insol.daily_insolation(latitude[:, None], 100.0, epochs[None, :])
    for view in (records["latitude"], odd, latitude.astype(">f8"), latitude[::-1][::-1]):
        assert same_bits(insol.daily_insolation(view[:, None], 100.0, epochs[None, :])[0],
                         plain[0])
    backwards = insol.daily_insolation(latitude[::-1, None], 100.0, epochs[None, ::-1])
    assert same_bits(backwards[0], plain[0][::-1, ::-1])
    months = insol.monthly_insolation(latitude[None, :], epochs[:, None])[0]
    transposed = insol.monthly_insolation(latitude[:, None], epochs[None, :])[0]
    assert months.shape == (3, 5, 12) and months.flags.c_contiguous
    assert same_bits(transposed, months.transpose(1, 0, 2))


@pytest.mark.parametrize("shape", [(0,), (0, 3), (3, 0), (2, 0, 5)])
@pytest.mark.parametrize("threads", [1, 4])
def test_an_empty_array_gives_empty_results_not_a_division_by_zero(shape, threads):
    # An empty dimension gives empty results on any thread count; it showed the fault (SIGFPE, which
    # ended the interpreter, from a walk through the points that divides by the length of each
    # dimension).
    empty = np.zeros(shape)
    w, h = insol.daily_insolation(empty, 90.0, 0.0, threads=threads)
    assert w.shape == h.shape == shape
    assert insol.annual_mean_insolation(empty, 0.0, threads=threads).shape == shape
    assert insol.monthly_insolation(empty, 0.0, threads=threads)[0].shape == shape + (12,)


def test_threads_change_nothing_but_the_time():
    latitude = np.linspace(-90, 90, 181)[:, None, None]
    longitude = np.arange(0.0, 360.0, 30.0)[None, None, :]
    epochs = np.arange(-200, 1)[None, :, None]
    one = insol.daily_insolation(latitude, longitude, epochs, threads=1)
    for threads in (2, 7, 0):
        many = insol.daily_insolation(latitude, longitude, epochs, threads=threads)
        assert same_bits(one[0], many[0]) and same_bits(one[1], many[1]), threads


def test_the_computation_releases_the_gil():
    # A call of seconds (caloric half-years at 900,000 points on one thread) computes in another
    # thread; once it has begun (its first progress call), this thread counts to 100,000 and then
    # asks it to stop through progress=. The call ends at that request only if this thread ran
    # while it computed; holding the GIL, it would run to its end first.
    latitude = np.linspace(-90, 90, 901)[:, None]
    epochs = np.linspace(-1000, 0, 1001)

    class Stop(Exception):
        pass

    running, asked, ended = threading.Event(), threading.Event(), []

    def progress(done):
        running.set()
        if asked.is_set():
            raise Stop

    def compute():
        try:
            insol.caloric_half_years(latitude, epochs, threads=1, progress=progress)
            ended.append("ran to its end")
        except Stop:
            ended.append("stopped")

    worker = threading.Thread(target=compute)
    worker.start()
    assert running.wait(timeout=120)  # a ceiling: the first call comes after some 20 ms
    counted = 0
    while counted < 100_000:
        counted += 1
    asked.set()
    worker.join()
    assert ended == ["stopped"]


@pytest.mark.parametrize("call, field, message", [
    (lambda: insol.daily_insolation(65, 90, 1500), "epoch_kyr",
     "epoch 1500 kyr lies outside the range of the series"),
    (lambda: insol.daily_insolation(65, 90, float("nan")), "epoch_kyr", "got nan"),
    # Epoch 1000.0000001 is named with all its digits; it showed the fault ("got 1000").
    (lambda: insol.daily_insolation(65, 90, 1000.0000001), "epoch_kyr",
     "epoch 1000.0000001 kyr lies outside the range of the series"),
    (lambda: insol.daily_insolation(95, 90, 0), "latitude",
     "expected latitudes within -90 to 90 degrees, got 95"),
    (lambda: insol.daily_insolation(65, float("inf"), 0), "true_longitude", "got inf"),
    (lambda: insol.daily_insolation(65, 90, 0, solar_constant=-1), "solar_constant",
     "expected a positive number"),
    (lambda: insol.daily_insolation(65, 90, 0, threads=-1), "threads", "expected 0"),
    # 2**70 threads are refused with the count; they showed the fault (pybind11's dump of the
    # function's signatures).
    (lambda: insol.daily_insolation(65, 90, 0, threads=2**70), "threads",
     "expected 0 (one per core) or 1 to 256 threads, got 1180591620717411303424"),
    (lambda: insol.grid(latitude=65, true_longitude=90, threads=-2**70), "threads",
     "got -1180591620717411303424"),
    (lambda: insol.true_longitude(2, 29, 0), "month", "02-29 is not a date here"),
    (lambda: insol.true_longitude(13, 1, 0), "month", "expected dates of the 365-day calendar"),
    (lambda: insol.true_longitude(6.5, 1, 0), "month", "expected whole numbers, got 6.5"),
    # A month of 1e30 is named as it is; it showed the fault (month -9223372036854775808).
    (lambda: insol.true_longitude(1e30, 1, 0), "month", "expected whole numbers, got 1e+30"),
    (lambda: insol.instantaneous_insolation(65, 90, float("nan"), 0), "hour_angle", "got nan"),
    (lambda: insol.grid(latitude=65), "true_longitude", "expected true_longitude"),
    (lambda: insol.grid(latitude=65, true_longitude=90, epoch_kyr=-1000.5), "epoch_kyr",
     "epoch -1000.5 kyr lies outside the range of the series"),
    (lambda: insol.grid(latitude=65, elements=True), "latitude",
     "not used with elements=True, which gives one row per epoch"),
    # An epoch given twice is refused; epoch_kyr=[0, 0] showed the fault (a grid with a duplicate
    # coordinate).
    (lambda: insol.grid(latitude=65, true_longitude=90, epoch_kyr=[0, 0]), "epoch_kyr",
     "gives 0 kyr twice"),
    # A month that is not whole is refused in dates too; dates=[(6.5, 21)] showed the fault (06-21,
    # without a word).
    (lambda: insol.grid(latitude=65, dates=[(6.5, 21)]), "dates", "expected whole numbers"),
    # A 2-D latitude in grid is refused as not along one dimension; it showed the fault
    # ("unhashable type").
    (lambda: insol.grid(latitude=[[65], [45]], true_longitude=90), "latitude",
     "expected values along one dimension"),
])
def test_bad_arguments_raise_a_request_error_naming_the_argument(call, field, message):
    with pytest.raises(insol.RequestError, match=re.escape(message)) as raised:
        call()
    assert raised.value.field == field
    assert isinstance(raised.value, ValueError) and isinstance(raised.value, insol.Error)
    assert str(raised.value).startswith(field + ": ")


@pytest.mark.parametrize("call", [
    lambda: insol.daily_insolation(65, "x", 0),
    lambda: insol.daily_insolation(65, 90, 0, threads=1.5),
    # A solar constant given as text is refused; solar_constant="1361" showed the fault (numpy's
    # ufunc TypeError).
    lambda: insol.daily_insolation(65, 90, 0, solar_constant="1361"),
    lambda: insol.daily_insolation(65 + 1j, 90, 0),
    lambda: insol.daily_insolation(np.timedelta64(65, "D"), 90, 0),
    # A single text for between is refused; between="0:90" showed the fault
    # ("not enough values to unpack").
    lambda: insol.grid(latitude=65, quantity="mean", between="0:90"),
    lambda: insol.grid(latitude=65, quantity="mean", between=["0:90"]),
    # A switch given as a text is refused; 'no' showed the fault (counted as True).
    lambda: insol.daily_insolation(65, 90, 0, allow_outside_range="no"),
    lambda: insol.grid(latitude=65, true_longitude=90, cos_zenith="no"),
    lambda: insol.grid(epoch_kyr=0, elements="no"),
    # An instance that Python makes without its constructor is refused; it showed the fault (a
    # computation from uninitialised memory).
    lambda: insol.daily_insolation(65, 90, 0, coefficients=insol.CoefficientTables.__new__(
        insol.CoefficientTables)),
    lambda: insol.CoefficientTables.__new__(insol.CoefficientTables).__getstate__(),
    lambda: insol.OrbitSource.__new__(insol.OrbitSource).kind,
])
def test_arguments_of_the_wrong_kind_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("case", same_rule_cases(), ids=lambda case: case["name"])
def test_the_same_request_is_refused_as_cpp_and_insol_grid_refuse_it(case):
    with pytest.raises(insol.RequestError) as raised:
        eval(case["python"], {name: getattr(insol, name) for name in insol.__all__})
    assert str(raised.value) == case["python says"]
    assert raised.value.field == case["python says"].split(": ")[0]


def test_a_faulty_coefficient_file_raises_the_librarys_error(tmp_path):
    with open(COEFFICIENTS, encoding="ascii") as file:
        lines = file.read().split("\n")
    lines[7] = lines[7].replace("7.3460910", "7.34X0910")
    faulty = tmp_path / "faulty.in"
    faulty.write_text("\n".join(lines), encoding="ascii")
    with pytest.raises(insol.CoefficientFileError, match=r"faulty.in: line 8, columns 25-44"):
        insol.load_coefficients(faulty)
    with pytest.raises(insol.FileError, match="cannot open"):
        insol.daily_insolation(65, 90, 0, coefficients=tmp_path / "missing.in")
    assert issubclass(insol.CoefficientFileError, insol.FileError)
    assert issubclass(insol.FileError, insol.Error)
    assert issubclass(insol.Error, RuntimeError)


def test_the_warnings_are_the_tools_and_name_the_callers_line(tmp_path, monkeypatch):
    """The warning of a coefficient file found in the current folder and that of an orbit table
    too coarse for the perihelion name the line that called the library, and the table's is
    insol-grid's text; load_coefficients() showed the fault (the warning named its caller's
    caller, often "sys:1")."""
    monkeypatch.chdir(tmp_path)
    with open(COEFFICIENTS, encoding="ascii") as source:
        (tmp_path / "INSOL.IN").write_text(source.read(), encoding="ascii")
    with pytest.warns(insol.CoefficientFileWarning) as record:
        insol.load_coefficients()
    assert record[0].filename == __file__
    kyr = np.arange(-100.0, 1.0, 10.0)  # a row every 10 kyr: the perihelion aliases
    elements = insol.orbital_elements(kyr, coefficients=COEFFICIENTS)
    rows = ["epoch_kyr,eccentricity,perihelion_longitude_deg,obliquity_deg"] + [
        f"{k!r},{e!r},{p!r},{o!r}" for k, e, p, o in zip(
            kyr, elements["eccentricity"], elements["perihelion_longitude"],
            elements["obliquity"])]
    (tmp_path / "coarse.csv").write_text("\n".join(rows) + "\n", encoding="ascii")
    with pytest.warns(UserWarning, match="too coarse for the perihelion") as record:
        insol.load_orbit_table("coarse.csv")
    assert record[0].filename == __file__
    tool = subprocess.run([os.environ["INSOL_GRID"], "--orbit-table", "coarse.csv", "--epochs",
                           "-55", "--latitudes", "65", "--longitudes", "90"],
                          capture_output=True, text=True, check=True)
    assert tool.stderr == f"insol-grid: warning: {record[0].message}\n"


def test_day_intervals_are_named_in_their_own_words():
    with pytest.raises(TypeError, match=re.escape(
            "days must be (first, last) pairs of days of the year, such as [(1, 31), (335, 365)], "
            "got '1:31'")):
        insol.grid(latitude=65, quantity="mean", days="1:31")


def test_the_default_coefficient_file_is_found_where_the_tools_find_it(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)  # no INSOL.IN here: the packaged or source tree's copy
    assert os.path.samefile(insol.default_coefficient_places()[1], COEFFICIENTS)
    w, _ = insol.daily_insolation(65, 90, 0)
    with open(tmp_path / "INSOL.IN", "w", encoding="ascii") as file:
        file.write(open(COEFFICIENTS, encoding="ascii").read().replace("0.01860798",
                                                                       "0.02860798"))
    # INSOL.IN in the current folder comes first, and says so once; a DataArray names it.
    with pytest.warns(insol.CoefficientFileWarning, match=re.escape(str(tmp_path / "INSOL.IN"))):
        changed, _ = insol.daily_insolation(65, 90, 0)
    assert w != changed
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        labelled, _ = insol.daily_insolation(xr.DataArray([65.0], dims="lat"), 90, 0)
    assert labelled.attrs["coefficient_file"] == str(tmp_path / "INSOL.IN")


def run_grid(tmp_path, *arguments):
    path = tmp_path / "grid.nc"
    source = [] if "--orbit" in arguments else ["--coefficients", COEFFICIENTS]
    subprocess.run([os.environ["INSOL_GRID"], *source, "--format", "netcdf", "--output",
                    str(path), *arguments], check=True)
    with xr.open_dataset(path, decode_times=False) as raw:
        gregorian = raw.time.attrs.get("calendar") == "proleptic_gregorian"
    return xr.open_dataset(path, use_cftime=gregorian or None)


@pytest.mark.parametrize("python_arguments, grid_arguments", [
    (dict(latitude=np.arange(-90.0, 91.0, 30.0), true_longitude=[0.0, 90.0, 180.0, 270.0],
          epoch_kyr=range(-20, 1, 5)),
     ["--epochs", "-20:0:5", "--latitudes", "-90:90:30", "--longitudes", "0:270:90"]),
    (dict(latitude=[65.0, -65.0], dates=["01-15", (6, 21)], epoch_kyr=[-3, -2, -1, 0]),
     ["--epochs", "-3:0", "--latitudes", "65,-65", "--dates", "01-15,06-21"]),
    (dict(elements=True, epoch_kyr=range(-10, 1)), ["--epochs", "-10:0", "--elements"]),
    (dict(latitude=np.arange(-90.0, 90.5, 0.5), true_longitude=np.arange(0.0, 360.0),
          epoch_kyr=[-1, 0]),  # epochs cut into pieces
     ["--epochs", "-1:0", "--latitudes", "-90:90:0.5", "--longitudes", "0:359:1"]),
    (dict(latitude=[-60.0, 65.0], epoch_kyr=[-1, 0], quantity="annual"),
     ["--epochs", "-1:0", "--latitudes", "-60,65", "--quantity", "annual"]),
    (dict(latitude=[65.0], epoch_kyr=[0], quantity="mean", months="calendar"),
     ["--epochs", "0", "--latitudes", "65", "--quantity", "mean", "--months", "calendar"]),
    (dict(latitude=[65.0], epoch_kyr=[0], quantity="mean", between=[(350, 380), (0, 90)]),
     ["--epochs", "0", "--latitudes", "65", "--quantity", "mean", "--between", "350:380,0:90"]),
    (dict(latitude=[-90.0, 65.0], epoch_kyr=[0], quantity="caloric"),
     ["--epochs", "0", "--latitudes", "-90,65", "--quantity", "caloric"]),
    (dict(latitude=[65.0], epoch_kyr=[0], quantity="threshold", threshold=300),
     ["--epochs", "0", "--latitudes", "65", "--quantity", "threshold", "--threshold", "300"]),
    (dict(latitude=[65.0], dates=["06-21"], epoch_kyr=[0], quantity="instantaneous",
          hours=[6, 12, 18]),
     ["--epochs", "0", "--latitudes", "65", "--dates", "06-21", "--quantity", "instantaneous",
      "--hours", "6,12,18"]),
    # The forcing files: decimal epochs, a calendar time axis in each calendar, a longitude-
    # latitude field, UTC hours, means over days, fixed orbits.
    (dict(latitude=[65.0], true_longitude=[90.0], epoch_kyr=[-0.5, -0.25, 0]),
     ["--epochs", "-0.5:0:0.25", "--latitudes", "65", "--longitudes", "90"]),
    (dict(latitude=[-60.0, 0.0, 65.0], dates=["01-01", "06-21", "12-30"], epoch_kyr=[-21, 0],
          time_axis="calendar", calendar="360_day", equinox="03-20T12:00", reference_year=5),
     ["--epochs", "-21,0", "--latitudes", "-60,0,65", "--dates", "01-01,06-21,12-30",
      "--time-axis", "calendar", "--calendar", "360_day", "--equinox", "03-20T12:00",
      "--reference-year", "5"]),
    (dict(latitude=[65.0], dates=["02-28", "02-29", "03-01"], epoch_kyr=range(-4, 1),
          time_axis="calendar", calendar="proleptic_gregorian"),
     ["--epochs", "-4:0", "--latitudes", "65", "--dates", "02-28,02-29,03-01", "--time-axis",
      "calendar", "--calendar", "proleptic_gregorian"]),
    (dict(latitude=[0.0, 65.0], epoch_kyr=[-6, 0], quantity="annual",
          grid_longitudes=[0, 120, 240]),
     ["--epochs", "-6,0", "--latitudes", "0,65", "--quantity", "annual", "--grid-longitudes",
      "0,120,240"]),
    (dict(latitude=[0.0, 65.0], dates=["06-21"], epoch_kyr=[0], quantity="instantaneous",
          utc_hours=[0, 6, 12, 18], grid_longitudes=[0, 90, 180, 270], time_axis="calendar"),
     ["--epochs", "0", "--latitudes", "0,65", "--dates", "06-21", "--quantity", "instantaneous",
      "--utc-hours", "0,6,12,18", "--grid-longitudes", "0:270:90", "--time-axis", "calendar"]),
    (dict(latitude=[65.0], epoch_kyr=[-6, 0], quantity="mean", days=[(1, 31), (152, 243)],
          time_axis="calendar"),
     ["--epochs", "-6,0", "--latitudes", "65", "--quantity", "mean", "--days", "1:31,152:243",
      "--time-axis", "calendar"]),
    (dict(latitude=[65.0], dates=["06-21"], orbit=(0.018682, 24.105, 0.87), cos_zenith=True),
     ["--orbit", "0.018682,24.105,0.87", "--latitudes", "65", "--dates", "06-21",
      "--cos-zenith"]),
])
def test_grid_equals_the_netcdf_of_insol_grid(tmp_path, python_arguments, grid_arguments):
    source = {} if "orbit" in python_arguments else dict(coefficients=COEFFICIENTS)
    mine = insol.grid(threads=3, **source, **python_arguments)
    theirs = run_grid(tmp_path, *grid_arguments)
    # Only the making of each differs: its program, and when and how it was asked for.
    assert mine.attrs.pop("source").startswith("insol Python module ")
    assert theirs.attrs.pop("source").startswith("insol-grid ")
    assert "insol.grid" in mine.attrs.pop("history")
    assert ": insol-grid --" in theirs.attrs.pop("history")
    if "age" in mine.indexes and "age" not in theirs.indexes:
        theirs = theirs.set_xindex("age")
    xr.testing.assert_identical(mine, theirs)
    for name in mine.variables:
        if mine[name].dtype.kind == "O":  # dates of the model calendar
            assert (mine[name].values == theirs[name].values).all(), name
            continue
        assert same_bits(mine[name].values.astype(np.float64),
                         theirs[name].values.astype(np.float64)), name


def test_the_functions_over_the_year_equal_the_grid_and_broadcast():
    latitudes = np.array([-75.0, 0.0, 65.0])
    epochs = [-10, 0]
    kw = dict(coefficients=COEFFICIENTS)
    annual = insol.grid(latitude=latitudes, epoch_kyr=epochs, quantity="annual", **kw)
    values = insol.annual_mean_insolation(latitudes, np.array(epochs)[:, None], **kw)
    assert values.shape == (2, 3) and same_bits(values, annual.insolation.values)

    months = insol.grid(latitude=latitudes, epoch_kyr=epochs, quantity="mean", months="calendar",
                        **kw)
    mean, duration, start, end = insol.monthly_insolation(latitudes, np.array(epochs)[:, None],
                                                          **kw)
    assert mean.shape == (2, 3, 12) and same_bits(mean, months.insolation.values)
    assert same_bits(duration[:, 0, :], months.duration.values)
    assert same_bits(start[:, 0, :], months.start_true_longitude.values)
    assert np.allclose(duration.sum(axis=-1), insol.YEAR_LENGTH_DAYS, rtol=1e-13, atol=0)
    seasons = insol.monthly_insolation(65, 0, months="seasons", **kw)
    assert seasons[0].shape == (4,) and list(seasons[2]) == [0, 90, 180, 270]
    july = insol.interval_insolation(65, start[1, 2, 6], end[1, 2, 6], 0, **kw)
    assert same_bits(july[0], mean[1, 2, 6]) and same_bits(july[1], duration[1, 2, 6])
    assert same_bits(insol.orbital_duration(start[1, 2, 6], end[1, 2, 6], 0, **kw),
                     duration[1, 2, 6])

    caloric = insol.grid(latitude=latitudes, epoch_kyr=epochs, quantity="caloric", **kw)
    summer, winter, threshold = insol.caloric_half_years(latitudes, np.array(epochs)[:, None],
                                                         **kw)
    assert same_bits(summer, caloric.caloric_summer_energy.values)
    assert same_bits(threshold, caloric.caloric_threshold.values)
    energy, days = insol.insolation_above(65, [[250], [300]], [-10, 0], **kw)
    assert energy.shape == (2, 2) and np.all(energy[0] > energy[1]) and np.all(days[0] > days[1])

    w, cos_zenith = insol.instantaneous_insolation(45, 90, np.linspace(-180, 180, 3601), 0, **kw)
    daily, _ = insol.daily_insolation(45, 90, 0, **kw)
    assert abs(np.trapz(w, dx=0.1) / 360 - daily) < 1e-3 * daily
    assert cos_zenith[0] < 0 and w[0] == 0


@pytest.mark.parametrize("call, message", [
    (lambda: insol.monthly_insolation(65, 0, months="lunar"),
     "months: expected months 'calendar', 'celestial' or 'seasons'"),
    (lambda: insol.annual_mean_insolation(95, 0), "latitude: expected latitudes within"),
    (lambda: insol.grid(latitude=65, quantity="mean"),
     "months, seasons, between or days: expected one"),
    (lambda: insol.grid(latitude=65, quantity="annual", true_longitude=90),
     "true_longitude: not used with quantity='annual', which takes the whole year"),
    (lambda: insol.grid(latitude=65, true_longitude=90, quantity="instantaneous"),
     "hours: expected hours (local solar times), hour_angles or utc_hours for "
     "quantity='instantaneous'"),
    (lambda: insol.grid(latitude=65, true_longitude=90, quantity="instantaneous", hours=[25]),
     "hours: expected local solar times within 0 to 24 hours, got 25"),
    (lambda: insol.grid(latitude=65, true_longitude=90, quantity="instantaneous",
                        hour_angles=[0, 200]),
     "hour_angles: expected hour angles within -180 to 180 degrees, got 200"),
])
def test_bad_quantities_raise_a_request_error(call, message):
    with pytest.raises(insol.RequestError, match=re.escape(message)):
        call()


def elements_table(tmp_path, epochs="-1000:1000"):
    """The series' elements as insol-grid --elements writes them: an orbit table."""
    path = tmp_path / "elements.csv"
    subprocess.run([os.environ["INSOL_GRID"], "--coefficients", COEFFICIENTS, "--elements",
                    "--epochs", epochs, "--output", str(path)], check=True)
    return path


def test_an_orbit_table_of_the_series_gives_the_series_values_at_its_epochs(tmp_path):
    table = elements_table(tmp_path)
    epochs = np.arange(-1000, 1001, 7)[:, None]
    latitudes = np.array([-90.0, -30.0, 65.0])
    for interpolation in ("linear", "cubic"):
        kw = dict(orbit_table=table, interpolation=interpolation)
        assert same_bits(insol.daily_insolation(latitudes, 90, epochs, **kw)[0],
                         insol.daily_insolation(latitudes, 90, epochs,
                                                coefficients=COEFFICIENTS)[0])
        assert same_bits(insol.annual_mean_insolation(latitudes, epochs[::20], **kw),
                         insol.annual_mean_insolation(latitudes, epochs[::20],
                                                      coefficients=COEFFICIENTS))
        assert same_bits(insol.true_longitude(1, 1, epochs, **kw),
                         insol.true_longitude(1, 1, epochs, coefficients=COEFFICIENTS))
    # Loaded once, the table serves every function; between rows it interpolates.
    loaded = insol.load_orbit_table(table, "cubic")
    assert (loaded.first_epoch_kyr, loaded.last_epoch_kyr) == (-1000.0, 1000.0)
    between = insol.orbital_elements(-20.5, orbit_table=loaded)["obliquity"]
    assert abs(between - insol.orbital_elements(-20.5, coefficients=COEFFICIENTS)["obliquity"]) \
        < 1e-3
    ds = insol.grid(latitude=65, true_longitude=90, epoch_kyr=range(-10, 1), orbit_table=loaded)
    assert ds.attrs["orbit_table"] == str(table)
    assert ds.attrs["orbit_interpolation"] == "cubic"
    assert "orbit table" in ds.attrs["source"] and "cubic" in ds.attrs["comment"]
    assert "coefficient_file" not in ds.attrs


def test_between_rows_the_spline_errs_far_less_than_straight_lines(tmp_path):
    # Over the last 200 kyr the orbit stays well away from a circle (e > 0.01), where both
    # interpolations follow it: the spline's error is a small fraction of the straight lines',
    # 10 kyr and more from the table's ends, where its free ends bend least.
    table = elements_table(tmp_path, "-200:0")
    middles = np.arange(-189.5, -10.0, 1.0)
    exact, _ = insol.daily_insolation(65, 90, middles, coefficients=COEFFICIENTS)
    error = {kind: np.abs(insol.daily_insolation(65, 90, middles, orbit_table=table,
                                                 interpolation=kind)[0] - exact).max()
             for kind in ("linear", "cubic")}
    assert 1e-3 < error["linear"] < 0.1
    assert error["cubic"] < error["linear"] / 100


def test_a_grid_from_an_orbit_table_equals_the_netcdf_of_insol_grid(tmp_path):
    table = elements_table(tmp_path, "-30:0")
    path = tmp_path / "grid.nc"
    subprocess.run([os.environ["INSOL_GRID"], "--orbit-table", str(table), "--interpolation",
                    "cubic", "--epochs", "-30:0", "--latitudes", "-60:60:30", "--quantity",
                    "annual", "--format", "netcdf", "--output", str(path)], check=True)
    header = subprocess.run(["ncdump", "-h", str(path)], check=True, capture_output=True,
                            text=True).stdout
    assert f':orbit_table = "{table}" ;' in header
    assert ':orbit_interpolation = "cubic" ;' in header
    theirs = xr.open_dataset(path)
    mine = insol.grid(latitude=[-60, -30, 0, 30, 60], epoch_kyr=range(-30, 1), quantity="annual",
                      orbit_table=table, interpolation="cubic")
    assert theirs.attrs.pop("source").endswith(f"orbit table {table} (cubic interpolation)")
    assert mine.attrs.pop("source").endswith(f"orbit table {table} (cubic interpolation)")
    assert "insol.grid" in mine.attrs.pop("history") and theirs.attrs.pop("history")
    assert "covers -30 to 0 thousand years" in theirs.attrs["comment"]
    xr.testing.assert_identical(mine, theirs)


@pytest.mark.parametrize("arguments, error, message", [
    (dict(epoch_kyr=-11), insol.RequestError, "covers -10 to 0 thousand years"),
    (dict(epoch_kyr=-11, allow_outside_range=True), insol.RequestError, "not extrapolated"),
    (dict(epoch_kyr=0, coefficients=COEFFICIENTS), insol.RequestError,
     "takes the place of coefficients"),
    (dict(epoch_kyr=0, interpolation="spline"), insol.RequestError, "'linear' or 'cubic'"),
    (dict(epoch_kyr=0, orbit_table="missing.txt"), insol.OrbitTableError,
     "cannot open missing.txt"),
])
def test_orbit_tables_refuse_what_they_cannot_give(tmp_path, arguments, error, message):
    arguments.setdefault("orbit_table", elements_table(tmp_path, "-10:0"))
    with pytest.raises(error, match=message):
        insol.daily_insolation(65, 90, **arguments)


def test_a_faulty_orbit_table_names_its_line(tmp_path):
    path = tmp_path / "faulty.txt"
    path.write_text("# t e o p\n0 0.0167 0.409 1.8\n1 0.0168 inf 1.7\n")
    with pytest.raises(insol.OrbitTableError,
                       match="faulty.txt: line 3, columns 10-12: obliquity inf is not a finite"):
        insol.annual_mean_insolation(65, 0, orbit_table=path)


def test_bytes_that_are_not_utf8_are_escaped_not_a_unicode_error(tmp_path):
    # Bytes that are not UTF-8 are escaped in .description, the grid's attributes and an error's
    # message. A Latin-1 comment showed the fault (UnicodeDecodeError from grid() and .description),
    # and so did a Latin-1 byte in a field (an OrbitTableError with an empty message).
    path = tmp_path / "latin.txt"
    path.write_bytes(b"# solution r\xe9vis\xe9e\n0 0.0167 0.409 1.8\n1 0.0168 0.41 1.7\n")
    assert insol.load_orbit_table(path).description == "solution r\\xE9vis\\xE9e"
    grid = insol.grid(latitude=65, true_longitude=90, orbit_table=path)
    assert grid.attrs["references"] == "solution r\\xE9vis\\xE9e"
    path.write_bytes(b"0 0.0167 0.409 1.8\n1 0.0168 0.4\xb01 1.7\n")
    with pytest.raises(insol.OrbitTableError,
                       match=re.escape("latin.txt: line 2, columns 10-14: obliquity '0.4\\xB01'")):
        insol.load_orbit_table(path)


def test_orbits_that_cannot_exist_are_refused(tmp_path):
    # An orbit that cannot exist is refused, and table epochs beyond 32 bits are taken as they are.
    # A spline's overshoot to e = 1.0066 showed the fault (NaN), and so did table epochs beyond the
    # file's 32-bit epochs (pybind's "incompatible function arguments").
    path = tmp_path / "overshoot.csv"
    path.write_text("epoch_kyr,eccentricity,perihelion_longitude_deg,obliquity_deg\n"
                    + "".join(f"{t},{e},10,23\n" for t, e in
                              [(-6, .9), (-4, .9), (-2, 0), (0, 0), (2, .9), (4, .9)]))
    with pytest.raises(insol.RequestError, match="gives an eccentricity of 1.0065789") as raised:
        insol.annual_mean_insolation(65, -5, orbit_table=path, interpolation="cubic")
    assert raised.value.field == "orbit_table"
    assert np.isfinite(insol.annual_mean_insolation(65, -5, orbit_table=path))
    wide = tmp_path / "wide.txt"
    wide.write_text("-3e9 0.01 0.4 1\n3e9 0.01 0.4 1\n")
    far = insol.grid(latitude=65, true_longitude=90, epoch_kyr=[2.5e9], orbit_table=wide)
    assert float(far.epoch) == 2.5e9 and np.isfinite(float(far.insolation))


def resident_bytes():
    with open("/proc/self/statm", encoding="ascii") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_a_rewritten_table_replaces_its_earlier_state_in_the_cache(tmp_path):
    # A rewritten table replaces its earlier state in the cache; rewriting a table of 10^6 rows 8
    # times showed the fault (resident memory from 56 MB to 455 MB, every state of every file kept).
    path = tmp_path / "long.txt"
    rows = 200_000

    def rewrite(k):
        path.write_text("".join(f"{t} {0.0167 + k * 1e-4} 0.409 1.8\n" for t in range(-rows, 0)))
        os.utime(path, ns=(k * 10**9, k * 10**9))  # a new state even within the clock's tick

    rewrite(0)
    insol.daily_insolation(65, 90, -1, orbit_table=path)
    before = resident_bytes()
    for k in range(1, 9):
        rewrite(k)
        value, _ = insol.daily_insolation(65, 90, -1, orbit_table=path)
    one_table = rows * 100  # bytes a row holds, at least
    assert resident_bytes() - before < 2 * one_table
    assert value == insol.daily_insolation(65, 90, -1, orbit_table=insol.load_orbit_table(path))[0]


def run_python(code, limit_bytes=None, environment=None):
    """`code` run by this interpreter in a child, with the module on its path; its result."""
    import resource
    import sys

    def limit():
        if limit_bytes:
            resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))

    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=120, preexec_fn=limit,
                          env=dict(os.environ, **(environment or {})))


INTERRUPTED = """
import os, signal, threading, time
import numpy as np, insol
latitudes, epochs = np.linspace(-90, 90, 1801), np.linspace(-1000, 0, 2001)
running = threading.Event()
started = lambda done: running.set()
calls = {
    "points": lambda: insol.caloric_half_years(latitudes[:, None], epochs, progress=started),
    "points on 4 threads": lambda: insol.caloric_half_years(latitudes[:, None], epochs, threads=4,
                                                            progress=started),
    "grid": lambda: insol.grid(latitude=latitudes, epoch_kyr=epochs, quantity="caloric",
                               progress=started),
}
for name, call in calls.items():
    running.clear()
    sent = []
    def interrupt():
        running.wait()
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)
    threading.Thread(target=interrupt).start()
    try:
        call()
        print(name, "ran to its end")
    except KeyboardInterrupt:
        print(name, "interrupted after", time.perf_counter() - sent[0])
"""


@pytest.mark.timed
def test_ctrl_c_stops_a_long_call_at_once():
    # Ctrl-C stops a long call within a part; caloric_half_years over 1801 x 401 points showed the
    # fault (Ctrl-C in effect only when the call returned, 26 s later). Each call here takes seconds
    # on any machine, and Ctrl-C comes once it has begun. The library asks for signals every 20 ms
    # and stops within a part (about a millisecond of work a thread): the ceiling leaves room for
    # any load, where the call would run on for seconds.
    ceiling = 1.0
    result = run_python(INTERRUPTED)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert len(lines) == 3, result.stdout
    for line in lines:
        assert "interrupted after" in line, line
        assert float(line.split()[-1]) < ceiling, line
    print("\n" + "\n".join(lines))


def test_threads_that_cannot_start_raise_an_exception_not_an_abort():
    # Threads that cannot start raise an exception, never an abort, with OpenBLAS on its own threads
    # or on one. Under a memory limit, 256 threads for 2,000,000 points showed the fault
    # ("terminate called without an active exception" and SIGABRT), and so did the same with
    # OpenBLAS on one thread, as dask's workers set it (every thread started, and the first
    # std::bad_alloc once memory had run out ended the process:
    # "cannot allocate memory for thread-local data: ABORT").
    code = ("import numpy as np, insol\n"
            "daily = lambda x, e, **k: insol.daily_insolation(x, 90, e, **k)\n"
            "for f in (insol.annual_mean_insolation, daily):\n"
            "    try:\n"
            "        f(np.zeros(2_000_000), 0.0, threads=256)\n"
            "        print('computed')\n"
            "    except insol.Error as error:\n"
            "        print('refused:', error)\n"
            "    except MemoryError:\n"
            "        print('out of memory')\n")
    for environment in ({}, {"OPENBLAS_NUM_THREADS": "1"}):
        result = run_python(code, limit_bytes=2_500_000 * 1024, environment=environment)
        assert result.returncode == 0, (environment, result.stderr)
        lines = result.stdout.splitlines()
        assert len(lines) == 2, result.stdout
        for line in lines:
            assert line in ("computed", "out of memory") or line.startswith(
                "refused: cannot start 256 threads"), line


def test_the_functions_a_model_needs_follow_the_sun_through_the_day():
    # The equation of time of today's orbit, as the almanac gives it: about -14.2 minutes on 11
    # February and +16.4 on 3 November.
    days = insol.true_longitude(np.array([2, 11]), np.array([11, 3]), 0.07)
    assert np.allclose(insol.equation_of_time(days, 0.07), [-14.2, 16.4], atol=0.3)
    # At a universal time and a longitude, the hour angle is the local mean time made apparent.
    at = insol.insolation_at_utc(52.0, 15.0, 6, 21, 11.0, 0)
    longitude = at["true_longitude"]
    hour_angle = insol.equation_of_time(longitude, 0) / 4.0
    expected, cos_z = insol.instantaneous_insolation(52.0, longitude, hour_angle, 0)
    assert np.isclose(at["insolation"], expected, rtol=1e-12) and np.isclose(at["cos_zenith"],
                                                                              cos_z, rtol=1e-12)
    assert abs(at["azimuth"] - 180.0) < 1.0
    # The daily mean cosine of the zenith angle weighted by the insolation, by a quadrature.
    angles = np.linspace(-180, 180, 200001)
    _, mu = insol.instantaneous_insolation(45.0, 100.0, angles, -6)
    mu = np.maximum(mu, 0)
    assert np.isclose(insol.daily_mean_cos_zenith(45.0, 100.0, -6), (mu**2).sum() / mu.sum(),
                      rtol=1e-6)


def test_fixed_orbits_are_checked_and_named():
    # PMIP's midHolocene orbit is the series' at 6 ka, to the digits the protocol gives.
    fixed, _ = insol.daily_insolation(65, 90, 0, orbit=(0.018682, 24.105, 0.87))
    series, _ = insol.daily_insolation(65, 90, -6)
    assert abs(fixed - series) < 0.01
    with pytest.raises(insol.RequestError, match="expected an eccentricity in") as raised:
        insol.daily_insolation(65, 90, 0, orbit=(1.0, 24.0, 0.0))
    assert raised.value.field == "orbit"
    with pytest.raises(insol.RequestError, match="takes the place of"):
        insol.daily_insolation(65, 90, 0, orbit=(0.01, 24.0, 0.0), coefficients=COEFFICIENTS)
    with pytest.raises(TypeError):
        insol.daily_insolation(65, 90, 0, orbit="0.01,24,0")


def test_long_calls_report_their_progress_only_when_asked(capfd):
    shares = []
    insol.caloric_half_years(np.linspace(-90, 90, 181)[:, None], np.arange(-40, 1.0),
                             progress=shares.append)
    # The shares never fall and the last is 1 once the call ends; these calls showed the fault (a
    # last share of 0.75 to 0.99, and the bar at 96 %).
    assert shares and all(0 <= a <= b <= 1 for a, b in zip(shares, shares[1:]))
    assert shares[-1] == 1.0
    grid_shares = []
    insol.grid(latitude=np.linspace(-90, 90, 181), epoch_kyr=range(-40, 1), quantity="caloric",
               progress=grid_shares.append)
    assert grid_shares and grid_shares == sorted(grid_shares) and grid_shares[-1] == 1.0
    capfd.readouterr()
    insol.caloric_half_years(np.linspace(-90, 90, 181)[:, None], np.arange(-40, 1.0))
    assert capfd.readouterr().err == "", "silent by default"
    insol.caloric_half_years(np.linspace(-90, 90, 181)[:, None], np.arange(-40, 1.0),
                             progress=True)
    # tqdm's bar where it is installed ("100%"), the module's own line otherwise.
    assert re.search(r"100(\.0)?%", capfd.readouterr().err)


def test_without_tqdm_progress_is_a_line_that_reaches_100_percent(capfd, monkeypatch):
    monkeypatch.setitem(sys.modules, "tqdm", None)  # import tqdm raises ImportError
    insol.caloric_half_years(np.linspace(-90, 90, 181)[:, None], np.arange(-40, 1.0),
                             progress=True)
    err = capfd.readouterr().err
    assert err.endswith("\rinsol: 100.0%\n"), repr(err[-40:])



def test_a_day_of_the_year_gives_the_date_rules_longitude_and_its_fraction_the_time_of_day():
    days = np.arange(1.0, 366.0)
    dates = [(m, d) for m, n in enumerate([31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31], 1)
             for d in range(1, n + 1)]
    epochs = np.array([[0.0], [-6.0], [-115.0]])
    by_day = insol.day_true_longitude(days, epochs, coefficients=COEFFICIENTS)
    by_date = insol.true_longitude([m for m, _ in dates], [d for _, d in dates], epochs,
                                   coefficients=COEFFICIENTS)
    assert same_bits(by_day, by_date)
    # Half a day later the Sun has moved on by about half a degree, in every calendar.
    for calendar in ("noleap", "360_day", "proleptic_gregorian"):
        start, middle = insol.day_true_longitude([172.0, 172.5], 0, calendar=calendar,
                                                 coefficients=COEFFICIENTS)
        assert 0.45 < middle - start < 0.5, calendar
    for day, calendar in ((366.0, "noleap"), (0.5, "noleap"), (361.0, "360_day"),
                          (np.nan, "noleap")):
        with pytest.raises(insol.RequestError, match="day_of_year"):
            insol.day_true_longitude(day, 0, calendar=calendar, coefficients=COEFFICIENTS)


THREADED = """
import sys, threading
import numpy as np
import insol
sys.setswitchinterval(1e-6)
failures = []
def guarded(work):
    def run():
        try:
            work()
        except Exception as error:
            failures.append(repr(error))
    return run
"""


def test_calls_from_any_thread_work_whatever_the_others_import_or_load(tmp_path):
    # Calls from any thread work whatever the others import or load. A thread computing points while
    # another imports xarray, through a first insol.grid, showed the fault ("partially initialized
    # module 'xarray' has no attribute 'DataArray'"), and so did 16 threads with 40 coefficient
    # files and orbit tables between them ("OrderedDict mutated during iteration"). Each runs in a
    # fresh interpreter, where xarray is not imported yet.
    files = []
    for n in range(40):
        path = tmp_path / f"c{n}.in"
        path.write_text(open(COEFFICIENTS, encoding="ascii").read(), encoding="ascii")
        files.append(str(path))
    table = tmp_path / "table.txt"
    table.write_text("-10 0.01 0.41 1.3\n0 0.02 0.42 1.5\n10 0.015 0.40 1.7\n")
    importing = THREADED + """
stop = threading.Event()
def loop():
    while not stop.is_set():
        insol.daily_insolation(65, 90, 0)
worker = threading.Thread(target=guarded(loop))
worker.start()
guarded(lambda: insol.grid(latitude=[65.0], true_longitude=90, epoch_kyr=[0.0]))()
stop.set()
worker.join()
print(failures)
"""
    loading = THREADED + f"""
files, table = {files!r}, {str(table)!r}
def load(k):
    def work():
        for n in range(60):
            if (k + n) % 3 == 0:
                insol.daily_insolation(65, 90, 0, orbit_table=table, interpolation="cubic")
            else:
                insol.daily_insolation(65, 90, 0, coefficients=files[(k * 7 + n) % len(files)])
    return work
threads = [threading.Thread(target=guarded(load(k))) for k in range(16)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print(failures)
"""
    for code in (importing, loading):
        for attempt in range(3):
            result = run_python(code)
            assert result.returncode == 0, result.stderr
            assert result.stdout.strip() == "[]", result.stdout


def test_a_result_beyond_the_memory_available_raises_memory_error_before_any_allocation(
        tmp_path, monkeypatch):
    # A result beyond the memory available raises MemoryError before any allocation: with overcommit
    # the allocation succeeds and the process dies once it writes the memory. A grid of 23 GB on a
    # machine of 23 GB showed the fault (killed by the kernel).
    monkeypatch.setattr(insol._memory, "available_memory", lambda: 10e6)
    with pytest.raises(MemoryError, match="the grid's values need 14.5 GB, more than 80 % of the "
                                          "0.01 GB of memory available: give chunks="):
        insol.grid(latitude=np.linspace(-90, 90, 2000), true_longitude=np.arange(0, 360.0),
                   epoch_kyr=np.linspace(-1000, 1000, 1260), coefficients=COEFFICIENTS)
    with pytest.raises(MemoryError, match="the results need .* compute fewer points"):
        insol.daily_insolation(np.zeros(2_000_000), 90, 0)
    lazy = insol.grid(latitude=np.linspace(-90, 90, 2000), true_longitude=np.arange(0, 360.0),
                      epoch_kyr=np.linspace(-1000, 1000, 1260), coefficients=COEFFICIENTS,
                      chunks={"time": 1, "latitude": 100})
    assert lazy.insolation.shape == (1260, 2000, 360)
    assert insol.daily_insolation(np.zeros(100_000), 90, 0)[0].shape == (100_000,)


def test_the_memory_available_is_the_least_of_the_system_and_its_control_groups(tmp_path):
    meminfo = tmp_path / "meminfo"
    meminfo.write_text("MemTotal:       24678064 kB\nMemAvailable:   20000000 kB\n")
    cgroups = tmp_path / "cgroup"
    own = tmp_path / "self"
    (cgroups / "user.slice" / "job").mkdir(parents=True)
    (cgroups / "memory" / "batch").mkdir(parents=True)
    system = 20000000 * 1024

    def available(own_text, **files):
        for name, text in files.items():
            path = cgroups / name.replace("__", "/").replace("_dot_", ".")
            path.write_text(text)
        own.write_text(own_text)
        return insol._memory.available_memory(str(meminfo), str(cgroups), str(own))

    assert available("0::/user.slice/job\n") == system, "no limit"
    assert available("0::/user.slice/job\n", user_dot_slice__job__memory_dot_max="4000000000\n",
                     user_dot_slice__job__memory_dot_current="1000000000\n") == 3e9
    # Page cache counts in the usage, but the kernel reclaims it before it runs out.
    assert available("0::/user.slice/job\n", user_dot_slice__job__memory_dot_max="4000000000\n",
                     user_dot_slice__job__memory_dot_current="3900000000\n",
                     user_dot_slice__job__memory_dot_stat="anon 900000000\n"
                                                          "inactive_file 2900000000\n") == 3e9
    (cgroups / "user.slice" / "job" / "memory.stat").unlink()
    # A limit of a group above: the job's own is "max".
    assert available("0::/user.slice/job\n", user_dot_slice__job__memory_dot_max="max\n",
                     user_dot_slice__memory_dot_max="2000000000\n",
                     user_dot_slice__memory_dot_current="500000000\n") == 1.5e9
    assert available("4:memory:/batch\n0::/\n",
                     memory__batch__memory_dot_limit_in_bytes="1000000000\n",
                     memory__batch__memory_dot_usage_in_bytes="250000000\n",
                     memory__batch__memory_dot_stat="total_inactive_file 50000000\n") == 8e8
    assert insol._memory.available_memory(str(tmp_path / "none"), str(cgroups),
                                          str(tmp_path / "none")) == float("inf")


def test_every_docstring_example_gives_what_it_shows(monkeypatch):
    # Every docstring example gives what it shows; help(insol.daily_insolation) showed the fault
    # (21.9 h, where the call gives 21.126 h).
    import doctest

    monkeypatch.chdir(SOURCE)  # the examples read the source tree's files
    tests = doctest.DocTestFinder().find(insol, globs={"insol": insol})
    public = {f"insol.{name}" for name in insol.__all__ if callable(getattr(insol, name))
              and getattr(getattr(insol, name), "__module__", "") == "insol"
              and not isinstance(getattr(insol, name), type)}
    shown = {test.name for test in tests if test.examples}
    assert public <= shown, f"without an example: {sorted(public - shown)}"
    runner = doctest.DocTestRunner()
    for test in tests:
        runner.run(test)
    assert runner.failures == 0


def test_a_coefficient_fifo_is_read_once(tmp_path):
    # A coefficient FIFO is read once, its first line with the rest; grid(coefficients=FIFO) showed
    # the fault (a second read of the FIFO for its first line, and a wait for ever for a second
    # writer).
    fifo = tmp_path / "series.fifo"
    os.mkfifo(fifo)
    code = f"""
import threading, insol
text = open({COEFFICIENTS!r}).read()
writer = threading.Thread(target=lambda: open({str(fifo)!r}, "w").write(text))
writer.start()
ds = insol.grid(latitude=65, true_longitude=90, coefficients={str(fifo)!r})
writer.join()
print(ds.attrs["references"] == insol.grid(latitude=65, true_longitude=90,
                                           coefficients={COEFFICIENTS!r}).attrs["references"])
"""
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "True"


def test_the_module_shows_only_its_own_names():
    # dir(insol) listed np, os, sys, collections, functools, inspect, warnings and datetime.
    public = {name for name in dir(insol) if not name.startswith("_")}
    assert public == set(insol.__all__)
    # Its private names are its own parts: the modules of the package, nothing imported for them.
    private = {name for name in dir(insol) if name.startswith("_") and not name.startswith("__")}
    assert private and all(getattr(getattr(insol, name), "__name__", "") == f"insol.{name}"
                           for name in private), sorted(private)


def within_fast_bounds(fast, exact):
    """The fast mode's promise: insolation within 1e-12 of the exact value or 1e-10 W m-2."""
    return bool(np.all(np.abs(fast - exact) <= np.maximum(1e-12 * np.abs(exact), 1e-10)))


def test_fast_mode_keeps_its_bounds_says_so_and_leaves_the_exact_mode_alone(tmp_path):
    lat = np.linspace(-90.0, 90.0, 721)[None, None, :]
    tls = np.arange(0.0, 360.0, 2.5)[None, :, None]
    epochs = np.array([-1000.0, -617.3, -6.0, 0.0, 1000.0])[:, None, None]
    exact_w, exact_h = insol.daily_insolation(lat, tls, epochs, coefficients=COEFFICIENTS)
    fast_w, fast_h = insol.daily_insolation(lat, tls, epochs, coefficients=COEFFICIENTS,
                                            fast=True)
    assert within_fast_bounds(fast_w, exact_w)
    assert np.all(np.abs(fast_h - exact_h) <= 1e-5)  # 1e-12 away from the polar circles
    default_w, _ = insol.daily_insolation(lat, tls, epochs, coefficients=COEFFICIENTS, fast=False)
    assert same_bits(default_w, exact_w)
    # The quantities that the fast mode leaves exact are exact in it.
    annual = [insol.annual_mean_insolation(lat, epochs, coefficients=COEFFICIENTS, fast=fast)
              for fast in (True, False)]
    assert same_bits(*annual)
    # The grids say so, from Python and from insol-grid, whose file keeps the bounds too.
    arguments = dict(latitude=[-65.0, 0.0, 65.0], true_longitude=[90.0, 270.0],
                     epoch_kyr=[-6.0, 0.0], coefficients=COEFFICIENTS)
    assert insol.fast_mode_path() in insol.grid(fast=True, **arguments).attrs["fast_mode"]
    assert "fast_mode" not in insol.grid(**arguments).attrs
    grid = ["--epochs", "-6:0:6", "--latitudes", "-65:65:65", "--longitudes", "90,270"]
    (tmp_path / "fast").mkdir()
    (tmp_path / "exact").mkdir()
    fast_file = run_grid(tmp_path / "fast", *grid, "--fast")
    exact_file = run_grid(tmp_path / "exact", *grid)
    assert insol.fast_mode_path() in fast_file.attrs["fast_mode"]
    assert "fast_mode" not in exact_file.attrs
    assert within_fast_bounds(fast_file.insolation.values, exact_file.insolation.values)


def test_fast_day_lengths_keep_their_bound_up_to_the_polar_circles():
    # The fast mode's orbits, declinations and latitudes' sines come from vector functions: their
    # last bits move the day length by up to 7.6e-7 h on the polar circle, where it is
    # ill-conditioned (its derivative grows without bound), by 6e-13 h at 1e-3 degrees of
    # latitude away and by 2e-13 h at 1e-2.
    epochs, longitudes = np.meshgrid(np.linspace(-1000.0, 1000.0, 201),
                                     [30.0, 60.0, 90.0, 120.0, 250.0, 270.0, 300.0],
                                     indexing="ij")
    obliquity = insol.orbital_elements(epochs, coefficients=COEFFICIENTS)["obliquity"]
    declination = np.degrees(np.arcsin(np.sin(np.radians(longitudes))
                                       * np.sin(np.radians(obliquity))))
    circle = 90.0 - np.abs(declination)
    for offset, bound in [(0.0, 1e-5), (1e-6, 1e-5), (1e-2, 1e-12), (-1e-2, 1e-12)]:
        for hemisphere in (1.0, -1.0):
            latitude = np.clip(hemisphere * (circle + offset), -90.0, 90.0)
            _, exact = insol.daily_insolation(latitude, longitudes, epochs,
                                              coefficients=COEFFICIENTS)
            _, fast = insol.daily_insolation(latitude, longitudes, epochs,
                                             coefficients=COEFFICIENTS, fast=True)
            assert np.abs(fast - exact).max() <= bound, (offset, hemisphere)
