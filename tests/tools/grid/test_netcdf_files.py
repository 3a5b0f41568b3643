"""insol-grid's NetCDF files as a modeller and the field's tools read them: xarray with its
default decoding, ncdump, NCO, CDO's time and field operators, and udunits2 for every unit; the
numbers the tools give held against insol-grid's own CSV of the same grid. Each test is named
after the fault it guards, or what it holds. Every file is written in a temporary folder.

Run by CTest with pytest, INSOL_GRID at the built insol-grid and INSOL_COEFFICIENTS at the
coefficient file.
"""
import csv
import io
import math
import os
import re
import subprocess
import warnings

import numpy as np
import pytest
import xarray as xr

GRID = os.environ["INSOL_GRID"]
COEFFICIENTS = os.environ["INSOL_COEFFICIENTS"]
# The epochs every kind of file is checked at, thousands of years from 1950.
EPOCHS = [-1000, -127, -21, -6, 0]
EPOCH_LIST = ",".join(str(e) for e in EPOCHS)
LATITUDES = "-90:90:2"
CALENDARS = {"noleap": "1:365", "360_day": "1:360", "proleptic_gregorian": "1:366"}
# What CDO says of every file: it places auxiliary coordinates along horizontal axes only.
CDO_NOTICE = re.compile(r"Warning \(cdfInqContents\): Coordinates variable "
                        r"(epoch|age|month|day|local_solar_time) can't be assigned!")


def run(*command, folder):
    return subprocess.run(command, cwd=folder, check=True, capture_output=True, text=True)


def insol_grid(folder, *arguments):
    source = [] if "--orbit" in arguments else ["--coefficients", COEFFICIENTS]
    return run(GRID, *source, *arguments, folder=folder)


def csv_rows(folder, *arguments):
    return list(csv.DictReader(io.StringIO(insol_grid(folder, *arguments).stdout)))


def cdo(folder, *arguments):
    """CDO's output; it may say nothing on standard error but that it reads the auxiliary
    coordinates (the epoch and age, the months and days of dates) as plain variables."""
    result = run("cdo", "-s", *arguments, folder=folder)
    said = [line for line in result.stderr.splitlines() if line and not CDO_NOTICE.match(line)]
    assert not said, (arguments, said)
    return result.stdout


def cdo_numbers(folder, *arguments):
    return np.array([float(x) for x in cdo(folder, "outputf,%.17g", *arguments).split()])


def open_quietly(path, **options):
    """The file in xarray with its default decoding, which may not warn; a proleptic Gregorian
    time axis in cftime's dates, as numpy's cannot hold the years before 1678 (xarray would warn
    and take cftime's all the same)."""
    with xr.open_dataset(path, decode_times=False) as raw:
        gregorian = "time" in raw and raw.time.attrs.get("calendar") == "proleptic_gregorian"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return xr.open_dataset(path, use_cftime=gregorian or None, **options).load()


def check_units(path):
    """Every unit of the file is one udunits2 knows."""
    with xr.open_dataset(path, decode_times=False, decode_cf=False) as ds:
        units = {ds[name].attrs["units"] for name in ds.variables if "units" in ds[name].attrs}
    for unit in units:
        result = subprocess.run(["udunits2", "-H", unit, "-W", ""], capture_output=True,
                                text=True)
        assert result.returncode == 0, (path, unit, result.stderr)


def check_cf(path):
    """The calendar goes on the time coordinate only, and the auxiliary coordinates are named by
    the data variables only."""
    with xr.open_dataset(path, decode_times=False, decode_coords=False) as ds:
        for name in ds.variables:
            attributes = ds[name].attrs
            assert "calendar" not in attributes or name == "time", (path, name)
            if ds[name].dims == (name,) or name in ("time_bounds", "epoch", "age"):
                assert "coordinates" not in attributes, (path, name)
        data = [n for n in ds.data_vars if "units" in ds[n].attrs and "time" in ds[n].dims
                and n not in ("time_bounds", "epoch", "age", "day_of_year", "month", "day",
                              "true_longitude", "start_true_longitude", "end_true_longitude",
                              "duration")]
        assert data, path
        for name in data:
            assert "epoch age" in ds[name].attrs["coordinates"], (path, name)


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    return str(tmp_path_factory.mktemp("netcdf"))


@pytest.fixture(scope="module")
def annual(folder):
    """The annual mean at the five epochs, on the epoch axis, and the CSV of the same grid."""
    arguments = ["--epochs", EPOCH_LIST, "--latitudes", LATITUDES, "--quantity", "annual"]
    insol_grid(folder, *arguments, "--output", "annual.nc")
    rows = csv_rows(folder, *arguments)
    values = np.array([float(r["annual_mean_insolation_w_m2"]) for r in rows])
    return os.path.join(folder, "annual.nc"), values.reshape(len(EPOCHS), -1)


def test_cdo_timmean_averages_over_the_epochs_not_over_levels(folder, annual):
    # CDO sees a time step per epoch, and timmean averages over them; a file of 1001 epochs with
    # units "kyr" and no reference date showed the fault (one time step, the epoch taken for a
    # vertical level, and every epoch unchanged by timmean).
    path, values = annual
    check_units(path)
    check_cf(path)
    assert cdo(folder, "ntime", path).split() == [str(len(EPOCHS))]
    assert np.allclose(cdo_numbers(folder, "-timmean", "-selname,insolation", path),
                       values.mean(axis=0), rtol=1e-13, atol=0)
    for step, epoch in enumerate(EPOCHS):
        # Epoch after epoch is model year after model year, from year 1.
        for selected in (f"-seltimestep,{step + 1}", f"-selyear,{step + 1}"):
            assert np.array_equal(cdo_numbers(folder, selected, "-selname,insolation", path),
                                  values[step]), (epoch, selected)


def test_cdo_fldmean_reads_a_zonal_file(folder, annual):
    # cdo fldmean reads a zonal file and weighs each band of latitude by its area;
    # `cdo fldmean annual.nc` showed the fault (an abort: "Grid type >generic< unsupported").
    path, values = annual
    means = cdo_numbers(folder, "-fldmean", "-selname,insolation", path)
    # The area of each band of latitude: between the middles of the latitudes, poles included.
    latitudes = np.arange(-90, 91, 2.0)
    edges = np.radians(np.clip(np.concatenate([[-90], (latitudes[1:] + latitudes[:-1]) / 2,
                                               [90]]), -90, 90))
    weights = np.diff(np.sin(edges))
    assert np.allclose(means, values @ weights / weights.sum(), rtol=1e-6)


def test_age_selects_an_epoch_in_xarray(folder, annual):
    # age selects an epoch in xarray once it is an index; ds.sel(age=126) showed the fault
    # (KeyError: no index for age).
    path, values = annual
    ds = open_quietly(path).set_xindex("age")
    assert np.array_equal(ds.sel(age=21).insolation.values, values[EPOCHS.index(-21)])
    assert float(ds.sel(age=127).epoch) == -127
    assert [int(t.year) for t in ds.time.values] == [1, 2, 3, 4, 5]


@pytest.fixture(scope="module", params=list(CALENDARS))
def forcing(folder, request):
    """A daily forcing file of each calendar: the days of each epoch's model year on the calendar
    time axis, and the calendar months' means of the same epochs on the same axis."""
    calendar = request.param
    name = f"daily-{calendar}.nc"
    common = ["--epochs", EPOCH_LIST, "--latitudes", LATITUDES, "--calendar", calendar,
              "--time-axis", "calendar"]
    insol_grid(folder, *common, "--days", CALENDARS[calendar], "--output", name)
    insol_grid(folder, *common, "--quantity", "mean", "--months", "calendar", "--output",
               f"months-{calendar}.nc")
    months = open_quietly(os.path.join(folder, f"months-{calendar}.nc"))
    check_units(os.path.join(folder, f"months-{calendar}.nc"))
    assert months.sizes["time"] == 12 * len(EPOCHS)
    return calendar, os.path.join(folder, name), months.insolation.values


def test_a_calendar_axis_decodes_in_udunits_and_cdo_at_every_epoch(folder, forcing):
    # A calendar axis decodes in udunits2 and CDO at every epoch. Epoch -2 and earlier showed the
    # fault (units of "days since -19050-01-01", which udunits2 rejects; in CDO dates such as
    # -19049-01--363, one month listed, and an abort of selmon,7).
    calendar, path, _ = forcing
    check_units(path)
    check_cf(path)
    days = int(CALENDARS[calendar].split(":")[1])
    leap_years = sum(1 for year in range(1, 6) if year % 4 == 0) if days == 366 else 0
    steps = len(EPOCHS) * min(days, 365) + leap_years if days != 360 else len(EPOCHS) * 360
    assert cdo(folder, "ntime", path).split() == [str(steps)]
    assert cdo(folder, "showmon", path).split() == [str(m) for m in range(1, 13)] * len(EPOCHS)
    july = cdo_numbers(folder, "-selmon,7", "-selname,insolation", path).reshape(-1, 91)
    ds = open_quietly(path)
    assert ds.time.attrs.get("calendar", ds.time.encoding["calendar"]) in (calendar, "365_day")
    in_july = ds.insolation.sel(time=ds.time.dt.month == 7).values
    assert np.array_equal(july, in_july)
    assert len(july) == len(EPOCHS) * (30 if calendar == "360_day" else 31)
    assert list(np.unique(ds.epoch.values)) == EPOCHS


def test_cdo_monmean_of_a_daily_file_agrees_with_the_calendar_months(folder, forcing):
    # cdo monmean of a daily file agrees with the calendar-month means within 0.05 W/m2. The daily
    # files showed the fault, the value of day d computed at the start of the day and stamped 12:00
    # (cdo monmean off by up to 4.38 W/m2, 90S in October).
    calendar, path, months = forcing
    monthly = cdo_numbers(folder, "-monmean", "-selname,insolation", path).reshape(-1, 91)
    assert monthly.shape == months.shape
    worst = np.abs(monthly - months).max()
    assert worst < 0.05, (calendar, worst)


def test_nco_reads_and_subsets_every_kind_of_file(folder, annual, forcing):
    for path in (annual[0], forcing[1]):
        run("ncks", "-m", path, folder=folder)
        run("ncks", "-O", "-d", "time,0,1", path, "subset.nc", folder=folder)
        assert open_quietly(os.path.join(folder, "subset.nc")).sizes["time"] == 2


def test_cdo_remaps_a_longitude_latitude_field(folder, annual):
    # CDO remaps a longitude-latitude field, and its values are the zonal ones;
    # `cdo remapbil,r360x180` showed the fault (an abort:
    # "lonlat grid without longitude coordinates").
    path, values = annual
    insol_grid(folder, "--epochs", EPOCH_LIST, "--latitudes", LATITUDES, "--quantity", "annual",
               "--grid-longitudes", "0:355:5", "--output", "field.nc")
    check_units(os.path.join(folder, "field.nc"))
    info = cdo(folder, "sinfon", "field.nc")
    assert "lonlat" in info and "72x91" in info, info
    cdo(folder, "-remapbil,r360x180", "-selname,insolation", "field.nc", "remapped.nc")
    remapped = open_quietly(os.path.join(folder, "remapped.nc"))
    assert remapped.insolation.shape == (len(EPOCHS), 180, 360)
    # The field does not depend on the longitude: at a latitude of the grid the remapped value is
    # the zonal one, whatever the longitude.
    at = remapped.insolation.sel(lat=-0.5, method="nearest")
    expected = np.interp(float(at.lat), np.arange(-90, 91, 2.0), values[-1])
    assert np.allclose(at.isel(time=-1).values, expected, rtol=1e-9)
    # Its field mean is the mean by CDO's own cell areas.
    means = cdo_numbers(folder, "-fldmean", "-selname,insolation", "field.nc")
    cdo(folder, "gridarea", "-selname,insolation", "field.nc", "area.nc")
    area = open_quietly(os.path.join(folder, "area.nc")).cell_area.values
    field = open_quietly(os.path.join(folder, "field.nc")).insolation.values
    assert np.allclose(means, (field * area).sum(axis=(1, 2)) / area.sum(), rtol=1e-12)


def test_the_insolation_at_utc_hours_averages_to_the_daily_mean(folder):
    # Models need the insolation at a geographic longitude and a universal time; its mean over
    # the day's hours at every longitude is the daily mean (to the hours' trapezoid rule).
    insol_grid(folder, "--epochs", "-6,0", "--latitudes", "-60:60:30", "--dates", "03-21,06-21",
               "--quantity", "instantaneous", "--utc-hours", "0:23.75:0.25",
               "--grid-longitudes", "0:330:30", "--time-axis", "calendar", "--output", "utc.nc")
    check_units(os.path.join(folder, "utc.nc"))
    check_cf(os.path.join(folder, "utc.nc"))
    ds = open_quietly(os.path.join(folder, "utc.nc"))
    assert ds.insolation.dims == ("time", "latitude", "longitude")
    assert ds.sizes["time"] == 2 * 2 * 96 and {"azimuth", "cos_zenith"} <= set(ds.data_vars)
    daily = csv_rows(folder, "--epochs", "-6,0", "--latitudes", "-60:60:30", "--dates",
                     "03-21,06-21", "--time-axis", "epoch")
    means = cdo_numbers(folder, "-daymean", "-selname,insolation", "utc.nc").reshape(4, 5, 12)
    for row in daily:
        epoch, day = [-6, 0].index(float(row["epoch_kyr"])), int(row["month"]) == 6
        latitude = [-60, -30, 0, 30, 60].index(float(row["latitude_deg"]))
        # The daily mean of the date rule's day: taken at its start, the hours' over the day.
        assert np.allclose(means[2 * epoch + day, latitude], float(row["insolation_w_m2"]),
                           rtol=0.02, atol=1.0), row
    # Noon comes two hours earlier 30 degrees further east (8 of the quarter hours, around the
    # day).
    noon = ds.isel(time=slice(0, 96)).cos_zenith.sel(latitude=0).argmax("time").values
    assert np.all(np.diff(noon) % 96 == 88), noon


def test_a_transient_run_takes_decadal_epochs_exactly(folder):
    # A transient forcing needs yearly or decadal epochs, and insol-grid carries them exactly;
    # --epochs -21:0:0.1 showed the fault (whole thousands of years only).
    insol_grid(folder, "--epochs", "-21:0:0.1", "--latitudes", "65", "--days", "1:365",
               "--time-axis", "calendar", "--output", "transient.nc")
    ds = open_quietly(os.path.join(folder, "transient.nc"))
    epochs = np.unique(ds.epoch.values)
    assert len(epochs) == 211 and epochs[1] == -20.9 and epochs[-2] == -0.1
    assert ds.sizes["time"] == 211 * 365
    assert int(ds.time.dt.year[-1]) == 211
    check_units(os.path.join(folder, "transient.nc"))


def test_an_experiments_prescribed_orbit_gives_the_series_insolation_at_its_epoch(folder):
    # PMIP's protocols prescribe the eccentricity, obliquity and "longitude of perihelion - 180"
    # (the library's longitude of perihelion): 0.018682, 24.105, 0.87 for midHolocene at 6 ka;
    # 0.039378, 24.040, 275.41 for lig127k; 0.018994, 22.949, 114.42 for lgm at 21 ka;
    # 0.016764, 23.459, 100.33 for piControl in 1850. Each is the series' to its digits, and so
    # is the insolation it gives: within what the rounding of the parameters changes.
    experiments = {-6: "0.018682,24.105,0.87", -127: "0.039378,24.040,275.41",
                   -21: "0.018994,22.949,114.42", -0.1: "0.016764,23.459,100.33"}
    for epoch, orbit in experiments.items():
        elements = csv_rows(folder, "--epochs", str(epoch), "--elements")[0]
        e, obliquity, perihelion = (float(x) for x in orbit.split(","))
        assert abs(float(elements["eccentricity"]) - e) < 5e-7
        assert abs(float(elements["obliquity_deg"]) - obliquity) < 5e-4
        assert abs(float(elements["perihelion_longitude_deg"]) - perihelion) < 5e-3
        axes = ["--latitudes", "-90:90:15", "--quantity", "mean", "--months", "calendar"]
        fixed = csv_rows(folder, "--orbit", orbit, *axes)
        series = csv_rows(folder, "--epochs", str(epoch), *axes)
        for a, b in zip(fixed, series):
            assert abs(float(a["mean_insolation_w_m2"]) - float(b["mean_insolation_w_m2"])) < 0.05
    insol_grid(folder, "--orbit", experiments[-6], "--latitudes", "65", "--quantity", "annual",
               "--output", "mh.nc")
    attributes = open_quietly(os.path.join(folder, "mh.nc")).attrs
    assert attributes["source"].endswith("fixed orbital elements")
    assert attributes["orbit_eccentricity"] == 0.018682


def test_a_file_is_read_as_cdo_and_xarray_read_forcing(folder):
    # The README's recipe: a transient daily file at 100-year steps since 21 ka, and the CDO
    # commands run on it.
    insol_grid(folder, "--epochs", "-21:0:0.1", "--latitudes", "-90:90:5", "--days", "1:365",
               "--time-axis", "calendar", "--grid-longitudes", "0:350:10", "--float32",
               "--deflate", "1", "--output", "forcing.nc")
    check_units(os.path.join(folder, "forcing.nc"))
    assert cdo(folder, "nyear", "forcing.nc").split() == ["211"]
    cdo(folder, "-monmean", "-selname,insolation", "forcing.nc", "monthly.nc")
    cdo(folder, "-yearmean", "-selname,insolation", "monthly.nc", "yearly.nc")
    yearly = open_quietly(os.path.join(folder, "yearly.nc"))
    assert yearly.insolation.shape == (211, 37, 36)
    equator = float(yearly.insolation.isel(time=-1).sel(latitude=0, longitude=0))
    assert math.isclose(equator, 418.4, abs_tol=1), equator


@pytest.mark.parametrize("layout", [
    # Epochs cut into pieces of whole rows, the last of them short: a chunk each.
    ["--epochs", "-1:0", "--latitudes", "-90:90:0.1", "--days", "1:365:7"],
    ["--epochs", "-6,0", "--latitudes", "-90:90:10", "--days", "1:365", "--time-axis", "calendar",
     "--grid-longitudes", "0:300:60"],
    # A year of days by 89 latitudes and 3: the short piece's chunk padded after each day's
    # rows (this showed the fault: its days' values shifted into one another's rows).
    ["--epochs", "-1,0", "--latitudes", "-90:90:2", "--days", "1:365", "--time-axis",
     "calendar"],
    # Pieces of 89 latitudes by 365 days by 36 longitudes (9 MB): chunks of 5 days.
    ["--epochs", "0", "--latitudes", "-90:90:2", "--days", "1:365", "--time-axis", "calendar",
     "--grid-longitudes", "0:350:10"],
    ["--epochs", "-1000:1000:100", "--latitudes", "-90:90:1", "--quantity", "mean", "--months",
     "calendar"],
    ["--epochs", "-2:0", "--latitudes", "65", "--dates", "02-28,02-29,03-01", "--time-axis",
     "calendar", "--calendar", "proleptic_gregorian"],
])
def test_compressed_files_hold_the_values_of_uncompressed_ones(folder, layout):
    # The computing threads compress the chunks (where a chunk is one piece, or part of one), and
    # the values are those of an uncompressed file, read by xarray, CDO and NCO, with the shuffle
    # and deflate filters at the level asked; --deflate showed the fault (compression on the
    # writing thread, 4.55 times the float64 time).
    insol_grid(folder, *layout, "--output", "plain.nc")
    for level, storage in ((1, []), (6, ["--float32"])):
        insol_grid(folder, *layout, *storage, "--deflate", str(level), "--output", "packed.nc")
        check_units(os.path.join(folder, "packed.nc"))
        plain = open_quietly(os.path.join(folder, "plain.nc"))
        packed = open_quietly(os.path.join(folder, "packed.nc"))
        encoding = packed.insolation.encoding
        assert encoding["zlib"] and encoding["shuffle"] and encoding["complevel"] == level
        for name in plain.data_vars:
            if plain[name].dtype.kind != "f":
                continue
            # Each variable as stored: the grid's own values in 32-bit floats with --float32.
            expected = plain[name].values.astype(packed[name].dtype).astype(np.float64)
            assert np.array_equal(packed[name].values.astype(np.float64), expected), name
        if not storage:
            # The doubles as CDO and NCO print them, digit for digit.
            for command in (["cdo", "-s", "info"], ["ncks", "-H", "-C", "-v", "insolation"]):
                texts = [run(*command, f"{name}.nc", folder=folder).stdout.replace(name, "")
                         for name in ("plain", "packed")]
                assert texts[0] == texts[1], command
        cdo(folder, "-timmean", "-selname,insolation", "packed.nc", "mean.nc")
        run("ncks", "-m", "packed.nc", folder=folder)


@pytest.mark.parametrize("layout, chunks", [
    # One epoch by the 89 latitudes computed together, the help and the manual say; they showed
    # the fault (chunks of whole epochs promised, where the file held one epoch by 89 latitudes).
    (["--epochs", "0:1", "--latitudes", "-90:90:1", "--days", "1:365"],
     ["insolation:_ChunkSizes = 1, 89, 365", "true_longitude:_ChunkSizes = 1, 365"]),
    # At most 1 MiB: a piece of a year of days by 89 latitudes by 360 longitudes (94 MB of
    # doubles) in chunks of one day, 47 MB of floats in chunks of 5 days; a chunk of the whole
    # piece showed the fault (some 200 MB on each computing thread, 6.5 GB on 15).
    (["--epochs", "0", "--latitudes", "-90:90:1", "--days", "1:365", "--time-axis", "calendar",
      "--grid-longitudes", "0:359:1"], ["insolation:_ChunkSizes = 1, 89, 360"]),
    (["--epochs", "0", "--latitudes", "-90:90:1", "--days", "1:365", "--time-axis", "calendar",
      "--grid-longitudes", "0:359:1", "--float32"], ["insolation:_ChunkSizes = 5, 89, 360"]),
])
def test_compressed_fields_are_chunked_by_the_pieces_computed_together(folder, layout, chunks):
    insol_grid(folder, *layout, "--deflate", "1", "--output", "chunked.nc")
    header = run("ncdump", "-hs", "chunked.nc", folder=folder).stdout
    for line in chunks:
        assert f"{line} ;" in header, line


@pytest.mark.parametrize("threads", ["1", "3", "15"])
def test_fields_gathered_into_blocks_hold_every_double_in_its_place(folder, threads):
    # The fields of small pieces (an epoch's 181 x 12 values, 17 kB) are gathered into aligned
    # blocks of the file before they are written; three fields of 10.4 MB each, none a whole
    # number of blocks, so that blocks are shared between two fields and cut at their ends.
    axes = ["--epochs", "-300:300", "--latitudes", "-90:90:1", "--longitudes", "0:330:30",
            "--cos-zenith"]
    insol_grid(folder, *axes, "--output", "gathered.csv")
    insol_grid(folder, *axes, "--threads", threads, "--output", "gathered.nc")
    table = np.loadtxt(os.path.join(folder, "gathered.csv"), delimiter=",", skiprows=1)
    grid = open_quietly(os.path.join(folder, "gathered.nc"))
    for column, name in ((3, "insolation"), (4, "day_length"), (5, "cos_zenith")):
        stored = grid[name].transpose("time", "latitude", "solar_longitude").values.ravel()
        assert np.array_equal(stored, table[:, column]), name


def test_the_picture_of_a_compressed_file_is_that_of_its_values(folder):
    # The computing threads let go of a piece's values once they have compressed them, but not
    # when a picture is drawn from them as well: the same picture as beside a CSV file.
    axes = ["--epochs", "-100:0", "--latitudes", "65", "--days", "172"]
    insol_grid(folder, *axes, "--output", "plain.csv", "--plot", "plain.svg")
    insol_grid(folder, *axes, "--deflate", "1", "--output", "packed.nc", "--plot", "packed.svg")
    with open(os.path.join(folder, "plain.svg")) as plain, \
            open(os.path.join(folder, "packed.svg")) as packed:
        assert plain.read() == packed.read()
