#!/usr/bin/python3
"""insol-grid's NetCDF files as the field's tools read them: every kind of grid file opened in
xarray with its default decoding and selected by each coordinate, its CF attributes read by
ncdump -h, its structure by NCO's ncks -m and CDO's sinfon, the calendar-axis file's time series
by cdo ntime and cdo timmean, and the values held against the CSV output of the same grid.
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
        insol_grid(*axes, "--dates", "01-15,07-15,06-21", "--format", "netcdf", "--output", "d.nc")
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
        assert list(dates.day_of_year.values) == [15, 196, 172]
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
    print("NetCDF files checked in xarray, ncdump, CDO and NCO")


if __name__ == "__main__":
    main()
