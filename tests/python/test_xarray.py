"""The functions over points given xarray.DataArray arguments: broadcast by dimension name, the
inputs' coordinates kept, the results named with their CF attributes, the same bits as numpy in,
and lazily computed chunk by chunk when the inputs hold dask arrays.

Run by CTest beside test_insol.py (PYTHONPATH at the build's python folder, INSOL_SOURCE).
"""
import os
import subprocess

import numpy as np
import pytest
import xarray as xr

import insol

COEFFICIENTS = os.path.join(os.environ["INSOL_SOURCE"], "data", "INSOL.IN")


def same_bits(a, b):
    return np.array_equal(np.asarray(a, dtype=np.float64).view(np.uint64),
                          np.asarray(b, dtype=np.float64).view(np.uint64))


LATITUDE = xr.DataArray(np.array([-65.0, 0.0, 45.0, 90.0]), dims="lat",
                        coords={"lat": [-65.0, 0.0, 45.0, 90.0]},
                        attrs={"units": "degrees_north"})
AGE = xr.DataArray(np.array([0.0, -6.0, -21.0]), dims="time", coords={"time": [0, 6, 21]})
LONGITUDE = xr.DataArray(np.array([0.0, 90.0, 270.0]), dims="tls")


def test_data_arrays_broadcast_by_name_and_keep_their_coordinates():
    w, h = insol.daily_insolation(LATITUDE, LONGITUDE, AGE, coefficients=COEFFICIENTS)
    assert w.dims == ("lat", "tls", "time") and w.name == "insolation"
    assert list(w["time"].values) == [0, 6, 21] and list(w["lat"].values) == list(LATITUDE.values)
    assert w.attrs == {"units": "W m-2", "long_name": "insolation at the top of the atmosphere",
                       "standard_name": "toa_incoming_shortwave_flux",
                       "coefficient_file": os.path.abspath(COEFFICIENTS)}
    # The units are "h" and "d", as the grid's files say; these DataArrays showed the fault ("hours"
    # and "days", which CF readers decode as durations).
    assert h.name == "day_length" and h.attrs["units"] == "h"
    plain_w, plain_h = insol.daily_insolation(LATITUDE.values[:, None, None],
                                              LONGITUDE.values[None, :, None],
                                              AGE.values[None, None, :], coefficients=COEFFICIENTS)
    assert same_bits(w, plain_w) and same_bits(h, plain_h)
    # The order of the dimensions follows the arguments; the values follow the names.
    transposed, _ = insol.daily_insolation(LATITUDE, LONGITUDE, AGE.rename(time="lat2"),
                                           coefficients=COEFFICIENTS)
    assert same_bits(transposed.values, plain_w)


def test_numbers_beside_data_arrays_and_the_months_as_a_dimension():
    elements = insol.orbital_elements(AGE, coefficients=COEFFICIENTS)
    assert elements["obliquity"].dims == ("time",)
    assert elements["obliquity"].attrs["units"] == "degree"
    mean, days, start, end = insol.monthly_insolation(LATITUDE, AGE, coefficients=COEFFICIENTS)
    assert mean.dims == ("lat", "time", "month")
    assert list(mean["month"].values) == list(range(1, 13))
    assert days.attrs["units"] == "d" and start.name == "start"
    plain = insol.monthly_insolation(LATITUDE.values[:, None], AGE.values[None, :],
                                     coefficients=COEFFICIENTS)[0]
    assert same_bits(mean, plain)
    seasons = insol.monthly_insolation(LATITUDE, 0, months="seasons",
                                       coefficients=COEFFICIENTS)[0]
    assert seasons.dims == ("lat", "season") and seasons.sizes["season"] == 4
    annual = insol.annual_mean_insolation(LATITUDE, 0.0, coefficients=COEFFICIENTS)
    assert annual.dims == ("lat",) and same_bits(
        annual, insol.annual_mean_insolation(LATITUDE.values, 0.0, coefficients=COEFFICIENTS))


def test_dask_backed_inputs_are_computed_lazily_with_the_same_bits():
    pytest.importorskip("dask")
    latitude = xr.DataArray(np.linspace(-90.0, 90.0, 181), dims="lat").chunk({"lat": 40})
    w, h = insol.daily_insolation(latitude, LONGITUDE, AGE, coefficients=COEFFICIENTS)
    assert hasattr(w.data, "dask") and w.chunks[0] == (40, 40, 40, 40, 21)
    eager, _ = insol.daily_insolation(latitude.compute(), LONGITUDE, AGE,
                                      coefficients=COEFFICIENTS)
    assert same_bits(w.compute(), eager)
    mean = insol.monthly_insolation(latitude, AGE, coefficients=COEFFICIENTS)[0]
    assert hasattr(mean.data, "dask") and mean.shape == (181, 3, 12)
    assert same_bits(mean.compute(), insol.monthly_insolation(
        latitude.values[:, None], AGE.values[None, :], coefficients=COEFFICIENTS)[0])


def test_a_refused_value_in_a_data_array_names_its_argument():
    with pytest.raises(insol.RequestError, match="latitude"):
        insol.daily_insolation(LATITUDE + 100.0, 90.0, AGE, coefficients=COEFFICIENTS)


def test_the_inputs_coordinates_keep_their_attributes():
    # With two DataArrays among the inputs, the result's coordinates keep their attributes, as
    # xarray's own operations do; ds.lat and ds.kyr showed the fault (coordinates without their
    # attributes).
    ds = xr.Dataset(coords={
        "lat": ("lat", [0.0, 45.0, 65.0], {"units": "degrees_north", "standard_name": "latitude"}),
        "kyr": ("kyr", [-6.0, 0.0], {"units": "kyr"})})
    for result in (insol.daily_insolation(ds.lat, 90, ds.kyr, coefficients=COEFFICIENTS)[0],
                   insol.annual_mean_insolation(ds.lat, ds.kyr, coefficients=COEFFICIENTS),
                   insol.monthly_insolation(ds.lat, ds.kyr, coefficients=COEFFICIENTS)[0]):
        assert result.lat.attrs == ds.lat.attrs and result.kyr.attrs == ds.kyr.attrs
        assert result.attrs["units"] == "W m-2"


def test_a_written_grid_has_no_fill_value_as_insol_grid_writes_it(tmp_path):
    # A grid written by to_netcdf has no _FillValue, as insol-grid writes it: CF allows none on a
    # coordinate. to_netcdf showed the fault (_FillValue = NaN on time, latitude, solar_longitude
    # and time_bounds).
    grid = insol.grid(latitude=[0.0, 10.0], true_longitude=90, epoch_kyr=[-1.0, 0.0],
                      coefficients=COEFFICIENTS)
    grid.to_netcdf(tmp_path / "grid.nc")
    header = subprocess.run(["ncdump", "-h", str(tmp_path / "grid.nc")], capture_output=True,
                            text=True, check=True).stdout
    assert "time_bounds" in header and "_FillValue" not in header
    with xr.open_dataset(tmp_path / "grid.nc", use_cftime=True) as written:
        assert np.array_equal(written.insolation.values, grid.insolation.values)


def test_point_results_and_grid_variables_share_units_and_standard_names():
    lat = xr.DataArray([65.0], dims="lat")
    pairs = [
        (insol.caloric_half_years(lat, 0.0, coefficients=COEFFICIENTS),
         insol.grid([65.0], quantity="caloric", coefficients=COEFFICIENTS),
         ["caloric_summer_energy", "caloric_winter_energy", "caloric_threshold"]),
        (insol.insolation_above(lat, 300.0, 0.0, coefficients=COEFFICIENTS),
         insol.grid([65.0], quantity="threshold", threshold=300.0, coefficients=COEFFICIENTS),
         ["energy_above", "days_above"]),
        (insol.monthly_insolation(lat, 0.0, coefficients=COEFFICIENTS)[:2],
         insol.grid([65.0], quantity="mean", months="calendar", coefficients=COEFFICIENTS),
         ["insolation", "duration"]),
        (tuple(insol.orbital_elements(xr.DataArray([0.0], dims="time"),
                                      coefficients=COEFFICIENTS).values()),
         insol.grid(elements=True, coefficients=COEFFICIENTS),
         ["eccentricity", "perihelion_longitude", "precession_parameter", "obliquity"]),
    ]
    for results, dataset, variables in pairs:
        assert len(results) == len(variables)
        for result, variable in zip(results, variables):
            for key in ("units", "standard_name"):
                assert result.attrs.get(key, "") == dataset[variable].attrs.get(key, ""), \
                    (result.name, variable, key)
