#!/usr/bin/python3
"""insol-grid's NetCDF output opened in xarray: its dimensions, coordinates, attributes and
values, held against the CSV output of the same grid.

Usage: check_netcdf.py INSOL_GRID INSOL.IN
"""
import csv
import os
import subprocess
import sys
import tempfile

import numpy as np
import xarray as xr


def run(grid, folder, *arguments):
    subprocess.run([grid, *arguments], cwd=folder, check=True)


def main():
    grid, coefficients = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as folder:
        axes = ["--epochs", "-20:0:5", "--latitudes", "-90:90:30", "--coefficients", coefficients]
        run(grid, folder, *axes, "--longitudes", "0:270:90", "--format", "netcdf", "--output", "g.nc")
        run(grid, folder, *axes, "--longitudes", "0:270:90", "--output", "g.csv")
        run(grid, folder, *axes, "--dates", "01-15,06-21", "--format", "netcdf", "--output", "d.nc")
        run(grid, folder, "--epochs", "-20:0:5", "--coefficients", coefficients, "--elements",
            "--format", "netcdf", "--output", "e.nc")

        ds = xr.open_dataset(os.path.join(folder, "g.nc"))
        assert dict(ds.sizes) == {"epoch": 5, "latitude": 7, "longitude": 4}, dict(ds.sizes)
        assert ds.insolation.dims == ("epoch", "latitude", "longitude")
        assert ds.insolation.attrs["units"] == "W m-2"
        assert ds.day_length.attrs["units"] == "h"
        assert ds.day_length.dtype == np.float64
        for name in ("epoch", "latitude", "longitude"):
            assert "units" in ds[name].attrs and "long_name" in ds[name].attrs, name
        assert list(ds.epoch.values) == [-20, -15, -10, -5, 0]
        assert ds.attrs["solar_constant"] == 1367.0
        assert ds.attrs["coefficient_file"] == coefficients
        assert ds.eccentricity.dims == ("epoch",)
        with open(os.path.join(folder, "g.csv")) as f:
            rows = list(csv.DictReader(f))
        assert len(rows) == 5 * 7 * 4
        for row in rows:
            point = dict(epoch=int(row["epoch_kyr"]), latitude=float(row["latitude_deg"]),
                         longitude=float(row["true_longitude_deg"]))
            assert float(ds.insolation.sel(point)) == float(row["insolation_w_m2"]), row
            assert float(ds.day_length.sel(point)) == float(row["day_length_h"]), row

        dates = xr.open_dataset(os.path.join(folder, "d.nc"))
        assert dict(dates.sizes) == {"epoch": 5, "latitude": 7, "date": 2}, dict(dates.sizes)
        assert list(dates.month.values) == [1, 6] and list(dates.day.values) == [15, 21]
        assert dates.true_longitude.dims == ("epoch", "date")
        assert float(dates.true_longitude.isel(epoch=4, date=0)) < 0

        # Epochs too large for one piece are written piece by piece: the same numbers as CSV.
        split = ["--epochs", "-1:0", "--latitudes", "-90:90:0.5", "--longitudes", "0:359:1",
                 "--coefficients", coefficients]
        run(grid, folder, *split, "--format", "netcdf", "--output", "s.nc")
        run(grid, folder, *split, "--output", "s.csv")
        pieces = xr.open_dataset(os.path.join(folder, "s.nc"))
        table = np.loadtxt(os.path.join(folder, "s.csv"), delimiter=",", skiprows=1)
        assert table.shape == (2 * 361 * 360, 5), table.shape
        assert np.array_equal(pieces.insolation.values.reshape(-1), table[:, 3])
        assert np.array_equal(pieces.day_length.values.reshape(-1), table[:, 4])

        elements = xr.open_dataset(os.path.join(folder, "e.nc"))
        assert dict(elements.sizes) == {"epoch": 5}, dict(elements.sizes)
        assert abs(float(elements.obliquity.sel(epoch=0)) - 23.446) < 0.0005
    print("NetCDF output checked in xarray")


if __name__ == "__main__":
    main()
