#!/usr/bin/python3
"""A grid larger than memory through dask: the daily insolation and day length of every day of the
365-day year, at every 0.05 degree of latitude, over 2001 epochs (2001 x 3601 x 365 points, 21 GB
of float64 for each of the two variables), written to Zarr chunk by chunk from insol.grid(chunks=)
on dask's threads, with the peak resident memory of the process; beside insol-grid writing the
same grid as NetCDF on all cores.

Usage: PYTHONPATH=build/python bench/dask_zarr.py BUILD_DIR FOLDER [LATITUDE_STEP]
(FOLDER needs about 60 GB free; LATITUDE_STEP 0.05 by default)
"""
import os
import resource
import shutil
import subprocess
import sys
import time

import dask
import numpy as np

import insol

build, folder = sys.argv[1], sys.argv[2]
step = float(sys.argv[3]) if len(sys.argv) > 3 else 0.05
latitudes = np.round(np.arange(-90.0, 90.0 + step / 2, step), 10)
epochs = np.arange(-1000.0, 1001.0)
store = os.path.join(folder, "grid.zarr")
netcdf = os.path.join(folder, "grid.nc")
shutil.rmtree(store, ignore_errors=True)

start = time.perf_counter()
lazy = insol.grid(latitude=latitudes, dates=[f"{m:02d}-{d:02d}" for m, n in enumerate(
    [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31], 1) for d in range(1, n + 1)],
    epoch_kyr=epochs, chunks={"time": 2, "latitude": 3601})
with dask.config.set(scheduler="threads", num_workers=os.cpu_count()):
    lazy.to_zarr(store)
zarr_seconds = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
values = 2 * len(epochs) * len(latitudes) * 365
shutil.rmtree(store, ignore_errors=True)

start = time.perf_counter()
subprocess.run([os.path.join(build, "insol-grid"), "--epochs", "-1000:1000", "--latitudes",
                f"-90:90:{step}", "--days", "1:365", "--format", "netcdf", "--output", netcdf],
               check=True, stdout=subprocess.DEVNULL)
grid_seconds = time.perf_counter() - start
os.remove(netcdf)
print(f"2001 x {len(latitudes)} x 365 days, two float64 variables "
      f"({values * 8 / 1e9:.1f} GB): insol.grid(chunks=) to Zarr on dask's threads "
      f"{zarr_seconds:.1f} s, peak resident memory {peak:.0f} MB (target < 2048); insol-grid to "
      f"NetCDF on all cores {grid_seconds:.1f} s; "
      f"Zarr / insol-grid {zarr_seconds / grid_seconds:.2f}")
