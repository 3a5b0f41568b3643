"""insol.grid(chunks=...): a Dataset of dask arrays with the eager grid's numbers, streamed to
NetCDF and Zarr, and computed on a dask.distributed cluster of worker processes (the series, an
orbit table and fixed elements pickle to them).

Run by CTest beside test_insol.py (PYTHONPATH at the build's python folder, INSOL_SOURCE).
"""
import os
import pickle

import numpy as np
import pytest
import xarray as xr

import insol

dask = pytest.importorskip("dask")
COEFFICIENTS = os.path.join(os.environ["INSOL_SOURCE"], "data", "INSOL.IN")
GRIDS = [
    dict(latitude=np.arange(-90.0, 91.0, 10.0), true_longitude=[0, 90, 180, 270],
         epoch_kyr=np.arange(-20.0, 1.0)),
    dict(latitude=np.arange(-90.0, 91.0, 30.0), dates=["01-01", "02-28", "12-31"],
         epoch_kyr=np.arange(-9.0, 1.0), time_axis="calendar", calendar="proleptic_gregorian",
         equinox="03-20T12:00"),
    dict(latitude=np.arange(-80.0, 81.0, 40.0), epoch_kyr=np.arange(-6.0, 1.0), quantity="mean",
         months="calendar", time_axis="calendar"),
    dict(latitude=[-65.0, 65.0], epoch_kyr=np.arange(-6.0, 1.0), quantity="caloric"),
    # A leap year has one more step than a common one, in the lazy grid as in the eager one; these
    # dates over leap and common years showed the fault (the first year's time steps for every year:
    # "conflicting sizes for dimension 'time'").
    dict(latitude=[0.0, 10.0], dates=["02-28", "02-29", "03-01"], epoch_kyr=range(-7, 1),
         time_axis="calendar", calendar="proleptic_gregorian"),
]


def same(eager, computed):
    """Every variable of the two datasets over the same dimensions, float64 values to the bit."""
    assert set(eager.variables) == set(computed.variables)
    for name, variable in eager.variables.items():
        other = computed[name]
        assert variable.dims == other.dims, name
        if variable.dtype == np.float64:
            assert np.array_equal(variable.values.view(np.uint64),
                                  other.values.view(np.uint64)), name
        else:
            assert np.array_equal(variable.values, other.values), name


@pytest.mark.parametrize("arguments", GRIDS)
def test_chunked_grids_hold_the_eager_grids_numbers(arguments):
    lazy = insol.grid(**arguments, coefficients=COEFFICIENTS, chunks={"time": 4, "latitude": 2})
    assert hasattr(lazy[[n for n in lazy.data_vars if "latitude" in lazy[n].dims][0]].data, "dask")
    same(insol.grid(**arguments, coefficients=COEFFICIENTS), lazy.compute())


def test_leap_years_are_whole_chunks_of_their_own_length():
    lazy = insol.grid(**GRIDS[-1], coefficients=COEFFICIENTS, chunks={"time": 3})
    assert lazy.insolation.chunks[0] == (2, 2, 2, 3, 2, 2, 2, 3), "years 4 and 8 are leap years"
    same(insol.grid(**GRIDS[-1], coefficients=COEFFICIENTS), lazy.compute())


def test_building_a_lazy_grid_computes_none_of_its_fields():
    # The fields are computed only when asked for, a chunk at a time; building the lazy Dataset of
    # 20,001 x 5,000 points showed the fault (its whole first epoch computed, 1.65 GB, and 1 ms a
    # chunk).
    import tracemalloc

    import dask.array  # noqa: F401  (imported before the memory is traced, as the grid imports it)
    import dask.highlevelgraph  # noqa: F401

    insol.load_coefficients(COEFFICIENTS)
    tracemalloc.start()
    try:
        lazy = insol.grid(latitude=np.linspace(-90, 90, 20001),
                          true_longitude=np.linspace(0, 359.9, 5000), epoch_kyr=[-1.0, 0.0],
                          coefficients=COEFFICIENTS, chunks={"latitude": 100, "time": 1})
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    chunk = 100 * 5000 * 8
    assert lazy.insolation.data.npartitions == 2 * 201
    assert peak < 4 * chunk, f"{peak / 1e6:.1f} MB to build a graph of 4 MB chunks"
    part = lazy.insolation.isel(time=1, latitude=slice(9950, 10050), solar_longitude=slice(0, 9))
    eager = insol.grid(latitude=np.linspace(-90, 90, 20001)[9950:10050],
                       true_longitude=np.linspace(0, 359.9, 5000)[:9], epoch_kyr=[0.0],
                       coefficients=COEFFICIENTS)
    assert np.array_equal(part.values, eager.insolation.values[0])


def test_a_chunked_grid_streams_to_netcdf_and_zarr(tmp_path):
    pytest.importorskip("zarr")
    arguments = GRIDS[0]
    lazy = insol.grid(**arguments, coefficients=COEFFICIENTS, chunks={"time": 5})
    lazy.to_netcdf(tmp_path / "grid.nc")
    lazy.to_zarr(tmp_path / "grid.zarr")
    eager = insol.grid(**arguments, coefficients=COEFFICIENTS)
    with xr.open_dataset(tmp_path / "grid.nc", use_cftime=True) as written:
        assert np.array_equal(written.insolation.values, eager.insolation.values)
    with xr.open_zarr(tmp_path / "grid.zarr", use_cftime=True) as written:
        assert np.array_equal(written.insolation.values, eager.insolation.values)
        assert written.insolation.attrs["units"] == "W m-2"


def test_the_sources_pickle_to_the_bit(tmp_path):
    table = tmp_path / "table.txt"
    table.write_text("-10 0.01 0.41 1.3\n0 0.02 0.42 1.5\n10 0.015 0.40 1.7\n")
    epochs = np.linspace(-10.0, 10.0, 41)
    for source in ({"coefficients": insol.load_coefficients(COEFFICIENTS)},
                   {"orbit_table": insol.load_orbit_table(str(table), "cubic")}):
        (key, value), = source.items()
        copy = pickle.loads(pickle.dumps(value))
        a = insol.daily_insolation(65.0, 90.0, epochs, **{key: value})[0]
        b = insol.daily_insolation(65.0, 90.0, epochs, **{key: copy})[0]
        assert np.array_equal(a.view(np.uint64), b.view(np.uint64))


def test_a_grid_computed_on_a_cluster_of_worker_processes_equals_the_eager_one(tmp_path):
    distributed = pytest.importorskip("distributed")
    table = tmp_path / "table.txt"
    table.write_text("-10 0.01 0.41 1.3\n0 0.02 0.42 1.5\n10 0.015 0.40 1.7\n")
    grids = [dict(GRIDS[0], coefficients=COEFFICIENTS),
             dict(latitude=[0.0, 65.0], true_longitude=90, epoch_kyr=np.arange(-10.0, 11.0),
                  orbit_table=str(table), interpolation="cubic"),
             dict(latitude=[0.0, 65.0], true_longitude=90, epoch_kyr=[0.0, 1.0],
                  orbit=(0.02, 23.0, 100.0))]
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address=None, local_directory=str(tmp_path))
    with cluster, distributed.Client(cluster) as client:
        for arguments in grids:
            lazy = insol.grid(**arguments, chunks={"time": 3, "latitude": 1})
            computed = client.compute(lazy).result()
            same(insol.grid(**arguments), computed)


def test_the_elements_alone_and_wrong_chunks():
    # Chunks of latitude for a grid of the orbital elements alone, which has none, are not passed on
    # to xarray; they showed the fault (refused by xarray).
    lazy = insol.grid(elements=True, epoch_kyr=np.arange(10.0), coefficients=COEFFICIENTS,
                      chunks={"time": 3, "latitude": 2})
    assert lazy.eccentricity.chunks == ((3, 3, 3, 1),)
    same(insol.grid(elements=True, epoch_kyr=np.arange(10.0), coefficients=COEFFICIENTS),
         lazy.compute())
    for chunks in ({"lat": 3}, {"time": 0}, {"time": 2.5}, [3]):
        with pytest.raises(ValueError, match="chunks"):
            insol.grid(latitude=[65.0], true_longitude=90, epoch_kyr=[0.0, 1.0], chunks=chunks)
