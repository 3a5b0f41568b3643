#!/usr/bin/python3
"""insol-grid's NetCDF files as the field's tools read them: every kind of grid file opened in
xarray with its default decoding and selected by each coordinate, its CF attributes read by
ncdump -h, its structure by NCO's ncks -m and CDO's sinfon, the calendar-axis files' time series
by cdo ntime and cdo timmean, and the values held against the CSV output of the same grid and
against each other (months against the year, the caloric half-years against the annual mean).
Every file is written in a temporary folder.

Usage: check_netcdf.py INSOL_GRID INSOL.IN
"""
import csv
import os
import subprocess
import sys
import tempfile

import numpy as np
import xarray as xr


def run(*command, folder):
    return subprocess.run(command, cwd=folder, check=True, capture_output=True, text=True)


def check_clean_in_cdo_and_nco(path, folder):
    """CDO and NCO read the file without a warning."""
    for command in (["cdo", "-s", "sinfon", path], ["ncks", "-m", path]):
        result = run(*command, folder=folder)
        assert "Warning" not in result.stderr and "ERROR" not in result.stderr, \
            (command, result.stderr)
    return run("cdo", "-s", "sinfon", path, folder=folder).stdout


def check_cf_attributes(path, folder, coefficients):
    header = run("ncdump", "-h", path, folder=folder).stdout.replace("\\'", "'")
    for text in (':Conventions = "CF-1.8"', ":title = ", ':institution = ""',
                 ':source = "insol-grid ', ":history = ", ":comment = ", "21 March",
                 "360/365.25", "solar constant is 1367 W m-2"):
        assert text in header, (path, text)
    with open(coefficients, encoding="ascii") as file:
        assert f':references = "{file.readline().rstrip()}"' in header
    return header


def main():
    grid, coefficients = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        def insol_grid(*arguments):
            run(grid, "--coefficients", coefficients, *arguments, folder=folder)

        axes = ["--epochs", "-20:0:5", "--latitudes", "-90:90:30"]
        insol_grid(*axes, "--longitudes", "0:270:90", "--format", "netcdf", "--output", "g.nc")
        insol_grid(*axes, "--longitudes", "0:270:90", "--output", "g.csv")
        insol_grid(*axes, "--dates", "01-15,06-21,07-15", "--format", "netcdf", "--output", "d.nc")
        insol_grid("--epochs", "-20:0:5", "--elements", "--format", "netcdf", "--output", "e.nc")
        insol_grid("--epochs", "-10", "--latitudes", "-90:90:1", "--days", "1:365",
                   "--time-axis", "calendar", "--format", "netcdf", "--output", "c.nc")
        insol_grid(*axes, "--days", "1:365", "--float32", "--deflate", "1", "--format", "netcdf",
                   "--output", "z.nc")

        # Insolation over solar longitudes: CF attributes, coordinates, values.
        header = check_cf_attributes("g.nc", folder, coefficients)
        assert ':standard_name = "toa_incoming_shortwave_flux"' in header
        assert 'latitude:standard_name = "latitude"' in header
        assert 'epoch:axis = "T"' in header and 'latitude:axis = "Y"' in header
        ds = xr.open_dataset(os.path.join(folder, "g.nc"))
        assert dict(ds.sizes) == {"epoch": 5, "latitude": 7, "solar_longitude": 4}, dict(ds.sizes)
        assert ds.insolation.dims == ("epoch", "latitude", "solar_longitude")
        assert ds.insolation.attrs["units"] == "W m-2"
        assert ds.day_length.attrs["units"] == "h" and ds.day_length.dtype == np.float64
        for name in ds.variables:
            assert "units" in ds[name].attrs and "long_name" in ds[name].attrs, name
        assert list(ds.epoch.values) == [-20, -15, -10, -5, 0]
        assert list(ds.age.values) == [20, 15, 10, 5, 0] and "age" in ds.coords
        assert ds.attrs["coefficient_file"] == coefficients
        by_age = ds.swap_dims(epoch="age").sel(age=10, latitude=60, solar_longitude=90)
        assert float(by_age.insolation) == \
            float(ds.sel(epoch=-10, latitude=60, solar_longitude=90).insolation)
        assert int(ds.where(ds.age == 10, drop=True).epoch) == -10
        with open(os.path.join(folder, "g.csv")) as f:
            rows = list(csv.DictReader(f))
        assert len(rows) == 5 * 7 * 4
        for row in rows:
            point = dict(epoch=int(row["epoch_kyr"]), latitude=float(row["latitude_deg"]),
                         solar_longitude=float(row["true_longitude_deg"]))
            assert float(ds.insolation.sel(point)) == float(row["insolation_w_m2"]), row
            assert float(ds.day_length.sel(point)) == float(row["day_length_h"]), row
        info = check_clean_in_cdo_and_nco("g.nc", folder)
        assert "lonlat" not in info and "solar_longitude" in info, info

        # Calendar dates: day of the year with month and day beside it.
        dates = xr.open_dataset(os.path.join(folder, "d.nc"))
        assert dict(dates.sizes) == {"epoch": 5, "latitude": 7, "day_of_year": 3}
        assert list(dates.day_of_year.values) == [15, 172, 196]
        assert {"month", "day", "age"} <= set(dates.coords)
        july = dates.sel(day_of_year=196)
        assert int(july.month) == 7 and int(july.day) == 15
        assert int(dates.where(dates.month == 7, drop=True).sizes["day_of_year"]) == 1
        assert dates.true_longitude.dims == ("epoch", "day_of_year")
        assert float(dates.true_longitude.sel(epoch=0, day_of_year=15)) < 0
        check_clean_in_cdo_and_nco("d.nc", folder)

        # The orbital elements alone.
        elements = xr.open_dataset(os.path.join(folder, "e.nc"))
        assert dict(elements.sizes) == {"epoch": 5}, dict(elements.sizes)
        assert abs(float(elements.obliquity.sel(epoch=0)) - 23.446) < 0.0005
        check_clean_in_cdo_and_nco("e.nc", folder)

        # One epoch's year on a CF time axis: a time series for CDO, whose annual mean is the
        # mean of the daily values.
        check_cf_attributes("c.nc", folder, coefficients)
        year = xr.open_dataset(os.path.join(folder, "c.nc"))
        assert dict(year.sizes) == {"time": 365, "bounds": 2, "latitude": 181}, dict(year.sizes)
        assert year.time.dt.year[0] == 1950 - 10000 and year.time.dt.dayofyear[195] == 196
        assert year.insolation.dims == ("time", "latitude")
        info = check_clean_in_cdo_and_nco("c.nc", folder)
        assert "365 steps" in info and "Calendar = 365_day" in info, info
        assert run("cdo", "-s", "ntime", "c.nc", folder=folder).stdout.strip() == "365"
        run("cdo", "-s", "-timmean", "-selname,insolation", "c.nc", "mean.nc", folder=folder)
        mean = xr.open_dataset(os.path.join(folder, "mean.nc"), decode_times=False)
        expected = year.insolation.mean("time").values
        assert np.allclose(mean.insolation.values.reshape(-1), expected, rtol=1e-12), "timmean"

        # 32-bit floats compressed in chunks of whole epochs: the values to float precision.
        packed = xr.open_dataset(os.path.join(folder, "z.nc"))
        assert packed.insolation.dtype == np.float32
        encoding = packed.insolation.encoding
        assert encoding["zlib"] and encoding["shuffle"] and encoding["complevel"] == 1
        assert tuple(encoding["chunksizes"]) == (1, 7, 365)
        full = xr.open_dataset(os.path.join(folder, "d.nc"))
        assert np.allclose(packed.insolation.sel(day_of_year=full.day_of_year).values,
                           full.insolation.values, rtol=1e-6, atol=1e-6)
        check_clean_in_cdo_and_nco("z.nc", folder)

        check_quantities(insol_grid, folder, coefficients)
    print("NetCDF files checked in xarray, ncdump, CDO and NCO")


def check_quantities(insol_grid, folder, coefficients):
    """The quantities over the year, and the instantaneous insolation."""
    axes = ["--epochs", "-20:0:10", "--latitudes", "-90:90:15"]
    files = {
        "a.nc": ["--quantity", "annual"],
        "m.nc": ["--quantity", "mean", "--months", "calendar"],
        "s.nc": ["--quantity", "mean", "--months", "celestial"],
        "k.nc": ["--quantity", "caloric"],
        "t.nc": ["--quantity", "threshold", "--threshold", "300"],
        "i.nc": ["--quantity", "instantaneous", "--days", "80:172:92", "--hours", "0:24:0.25"],
    }
    for name, options in files.items():
        insol_grid(*axes, *options, "--format", "netcdf", "--output", name)
        header = check_cf_attributes(name, folder, coefficients)
        assert ":year_length = 365.25" in header, name
        if name != "i.nc":
            assert "365.25 days" in header and "Kepler" in header, name
            check_clean_in_cdo_and_nco(name, folder)
    insol_grid(*axes, "--quantity", "annual", "--output", "a.csv")
    open_ = lambda name: xr.open_dataset(os.path.join(folder, name))

    annual = open_("a.nc")
    assert annual.insolation.dims == ("epoch", "latitude")
    assert annual.insolation.attrs["cell_methods"] == "time: mean"
    with open(os.path.join(folder, "a.csv")) as f:
        for row in csv.DictReader(f):
            point = dict(epoch=int(row["epoch_kyr"]), latitude=float(row["latitude_deg"]))
            assert float(annual.insolation.sel(point)) == \
                float(row["annual_mean_insolation_w_m2"]), row

    # Calendar months: each epoch's months tile its year, and their mean weighted by their
    # durations is the annual mean.
    months = open_("m.nc")
    assert months.insolation.dims == ("epoch", "latitude", "month")
    assert list(months.month.values) == list(range(1, 13))
    assert months.duration.attrs["units"] == "d" and months.duration.dtype == np.float64
    assert np.allclose(months.duration.sum("month").values, 365.25, rtol=1e-13, atol=0)
    july = months.sel(month=7, epoch=0, latitude=60)
    assert 90 < float(july.start_true_longitude) < float(july.end_true_longitude) < 130
    weighted = (months.insolation * months.duration).sum("month") / 365.25
    assert np.allclose(weighted.values, annual.insolation.values, rtol=1e-11, atol=1e-9)

    # Celestial months: intervals of true longitude with CF bounds.
    celestial = open_("s.nc")
    assert celestial.insolation.dims == ("epoch", "latitude", "solar_longitude")
    assert celestial.solar_longitude.attrs["bounds"] == "solar_longitude_bounds"
    assert list(celestial.solar_longitude_bounds.values[0]) == [0, 30]
    assert float(celestial.sel(solar_longitude=105).solar_longitude_bounds[1]) == 120
    assert np.allclose(celestial.duration.sum("solar_longitude").values, 365.25, rtol=1e-13)

    # Caloric half-years: together they receive the year's energy.
    caloric = open_("k.nc")
    year_energy = annual.insolation * 365.25 * 86400 / 1e9
    total = caloric.caloric_summer_energy + caloric.caloric_winter_energy
    assert np.allclose(total.values, year_energy.values, rtol=1e-11, atol=1e-12)
    assert caloric.caloric_summer_energy.attrs["units"] == "GJ m-2"
    assert float(caloric.caloric_threshold.sel(epoch=0, latitude=-90)) == 0.0

    threshold = open_("t.nc")
    assert float(threshold.threshold) == 300.0
    # The tropics never fall below 300 W m-2; the poles stay above it for a part of the summer.
    assert float(threshold.days_above.sel(epoch=0, latitude=0)) == 365.25
    assert 0 < float(threshold.days_above.sel(epoch=0, latitude=90)) < 365.25 / 2

    # The instantaneous insolation through a day: its mean over the day is the daily mean (to
    # the trapezoid rule's accuracy at quarter hours, with the sunrise and sunset kinks).
    instant = open_("i.nc")
    assert instant.insolation.dims == ("epoch", "latitude", "day_of_year", "hour_angle")
    assert {"local_solar_time", "month", "day"} <= set(instant.coords)
    noon = instant.sel(epoch=0, latitude=45, day_of_year=172, hour_angle=0)
    assert 0.9 < float(noon.cos_zenith) < 1 and float(noon.local_solar_time) == 12
    insol_grid("--epochs", "0", "--latitudes", "-90:90:15", "--days", "80:172:92",
               "--format", "netcdf", "--output", "daily.nc")
    daily = open_("daily.nc").sel(epoch=0).insolation
    day = instant.insolation.sel(epoch=0).values
    trapezoid = (day[..., :-1] + day[..., 1:]).mean(axis=-1) / 2
    assert np.allclose(trapezoid, daily.values, rtol=2e-3, atol=0.5), (trapezoid, daily.values)
    run("ncks", "-m", "i.nc", folder=folder)

    # The same day on a calendar time axis: a time series of instants for CDO.
    insol_grid("--epochs", "0", "--latitudes", "-90:90:15", "--days", "172", "--hours",
               "0:23.75:0.25", "--quantity", "instantaneous", "--time-axis", "calendar",
               "--format", "netcdf", "--output", "ic.nc")
    info = check_clean_in_cdo_and_nco("ic.nc", folder)
    assert "96 steps" in info, info
    run("cdo", "-s", "-timmean", "-selname,insolation", "ic.nc", "day.nc", folder=folder)
    mean = xr.open_dataset(os.path.join(folder, "day.nc"), decode_times=False)
    day_mean = mean.insolation.values.reshape(-1)
    assert np.allclose(day_mean, daily.sel(day_of_year=172).values, rtol=2e-3, atol=0.5)


if __name__ == "__main__":
    main()
