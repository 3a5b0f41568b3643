"""insol: the Earth's orbital elements, the Sun's true longitude on a calendar date and the daily
mean insolation at the top of the atmosphere, from the astronomical solution's series, computed
exactly as the interactive program insol and insol-grid compute them: every value is the C++
library's, to the bit. And the quantities over the year, as time integrals along the orbit (days
of the year of YEAR_LENGTH_DAYS = 365.25): annual, monthly, seasonal and interval means, the
energy above a threshold, the caloric half-years, and the instantaneous insolation through the day.

    >>> import insol
    >>> w, h = insol.daily_insolation(65.0, 90.0, [-10, 0])   # W m-2, hours
    >>> print(f"{w[0]:.2f} W m-2 and {h[0]:.2f} h 10 kyr ago, {w[1]:.2f} and {h[1]:.2f} today")
    527.95 W m-2 and 21.97 h 10 kyr ago, 480.08 and 21.13 today
    >>> ds = insol.grid(latitude=[65, 45], true_longitude=90, epoch_kyr=range(-1000, 1))
    >>> dict(ds.insolation.sizes)
    {'time': 1001, 'latitude': 2, 'solar_longitude': 1}
    >>> print(f"{insol.annual_mean_insolation(65.0, 0):.2f} W m-2")
    214.65 W m-2

The functions broadcast their array arguments as numpy's ufuncs do, release the GIL while they
compute, and take threads= (1 by default; 0 for one per core). Given xarray.DataArray arguments,
they broadcast them by dimension name and return DataArrays with the inputs' coordinates and the
results' names, units and CF attributes, lazily when the inputs hold dask arrays (as
xarray.apply_ufunc does). The series hold from
SERIES_FIRST_KYR to SERIES_LAST_KYR thousand years (kyr; negative in the past). The library's rules
hold here as in insol-grid and C++: an epoch outside the series' range (unless
allow_outside_range=True), a latitude beyond +-90 degrees, a value that is not finite, a date
outside the 365-day calendar raise insol.RequestError (a ValueError) naming the argument. A file
that cannot be read raises insol.CoefficientFileError or insol.OrbitTableError (insol.FileError).

Without coefficients=, the default coefficient file is INSOL.IN in the current folder, else the
installed copy (or, in a build tree, the source tree's); load_coefficients(path) reads another.

Every function also takes orbit_table= (a file name, or load_orbit_table(path, interpolation))
in place of coefficients=: the orbital elements then come from that table of a numerical solution
or a model, interpolated between its rows (interpolation="linear", the default, or "cubic"), and
epochs must lie within the table.

    >>> w, h = insol.daily_insolation(65.0, 90.0, -150, orbit_table="examples/orbit-table.txt")
    >>> print(f"{w:.2f} W m-2")
    505.93 W m-2
"""

# The package's parts, under private names: dir(insol) shows only its own.
from . import _files, _grid, _insol, _lazy, _points
from ._errors import CoefficientFileWarning, RequestError
from ._insol import (CoefficientFileError, CoefficientTables, Error, FileError, OrbitSource,
                     OrbitTableError)

__all__ = [
    "CoefficientFileError", "CoefficientFileWarning", "CoefficientTables",
    "DEFAULT_SOLAR_CONSTANT", "DEFAULT_THRESHOLD", "Error", "FileError", "OrbitSource",
    "OrbitTableError", "RequestError", "SERIES_FIRST_KYR", "SERIES_LAST_KYR", "YEAR_LENGTH_DAYS",
    "annual_mean_insolation", "caloric_half_years", "daily_insolation", "daily_mean_cos_zenith",
    "day_true_longitude", "default_coefficient_places", "equation_of_time", "grid",
    "insolation_above", "insolation_at_utc", "instantaneous_insolation", "interval_insolation",
    "load_coefficients", "load_orbit_table", "monthly_insolation", "orbital_duration",
    "orbital_elements", "true_longitude", "fast_mode_path",
]
__version__ = _insol.version

# The library's constants, defined once in C++.
DEFAULT_SOLAR_CONSTANT = _insol.default_solar_constant  # W m-2, that of the program insol
DEFAULT_THRESHOLD = _insol.default_threshold  # W m-2, of insolation_above and grid's threshold
SERIES_FIRST_KYR = _insol.series_first_kyr  # the series' range, thousands of years
SERIES_LAST_KYR = _insol.series_last_kyr
# The length of the year that the date rule implies, days: 360 degrees over the Sun's mean motion
# of 360/365.25 degrees a day. Durations, time means and energies are measured in its days.
YEAR_LENGTH_DAYS = _insol.year_length_days


def fast_mode_path():
    """What fast=True runs on this CPU: "avx512" or "avx2" (the C library's vector inverse
    cosines), or "scalar", which gives the exact values.

        >>> insol.fast_mode_path() in ("avx512", "avx2", "scalar")
        True"""
    return _insol.fast_mode_path()


def default_coefficient_places():
    """The places searched for the coefficient file when none is given, in order: INSOL.IN in the
    current folder, then the installed copy (or the source tree's, in a build tree).

        >>> insol.default_coefficient_places()[0]
        'INSOL.IN'"""
    return _files.default_places()


def load_coefficients(path=None):
    """The three series of the coefficient file `path` (INSOL.IN format), or of the first default
    place that holds one (default_coefficient_places). Raises CoefficientFileError when the file
    cannot be found, opened or read, naming the line and columns of a faulty field. The series
    pickle, for the workers of dask.distributed.

        >>> series = insol.load_coefficients("data/INSOL.IN")
        >>> w, h = insol.daily_insolation(65, 90, 0, coefficients=series)
        >>> print(f"{w:.2f} W m-2")
        480.08 W m-2"""
    return _files.load_coefficients(path, stacklevel=2)


def load_orbit_table(path, interpolation="linear"):
    """The orbit table in the file `path`, as an OrbitSource for orbit_table=: the CSV that
    insol-grid --elements writes (a header names epoch_kyr, eccentricity, perihelion_longitude_deg
    and obliquity_deg), or plain text of four numbers per line (time in thousands of years,
    eccentricity, obliquity and longitude of perihelion from the moving equinox in radians; lines
    starting with # are comments), rows in strictly increasing time. The elements are
    interpolated between the rows, `interpolation` "linear" or "cubic" (a natural cubic spline);
    at a row's epoch they are the row's own. Raises OrbitTableError with the line at fault; warns
    when the longitude of perihelion turns by more than 90 degrees between two rows. The table
    pickles, for the workers of dask.distributed.

        >>> table = insol.load_orbit_table("examples/orbit-table.txt", "cubic")
        >>> w, h = insol.daily_insolation(65, 90, -100.5, orbit_table=table)   # between rows
        >>> print(f"{w:.2f} W m-2")
        507.19 W m-2"""
    return _files.load_orbit_table(path, interpolation, stacklevel=2)


# Every function over points below also takes, as keywords: coefficients= (a coefficient file
# or loaded series), orbit_table= (an orbit table, with interpolation=) or orbit= (fixed
# elements (eccentricity, obliquity, perihelion) in degrees), threads=, allow_outside_range=
# (the series beyond their range), fast= (True: daily_insolation by the C library's vector
# functions, within 1e-12 of the exact values or 1e-10 W m-2, day lengths within 1e-12 h 0.01
# degree or more from the polar circles; see fast_mode_path()) and progress= (True for a bar,
# or a function of the share done).


@_points.points("elements", returns="dict")
def orbital_elements(epoch_kyr):
    """The Earth's orbital elements at `epoch_kyr` (thousands of years from the present, negative
    in the past; any shape): a dict of arrays of its shape, "eccentricity" (dimensionless),
    "perihelion_longitude" (degrees from the moving vernal equinox, 0 to 360),
    "precession_parameter" (eccentricity x sine of the longitude of perihelion) and "obliquity"
    (degrees).

        >>> print(f"{insol.orbital_elements(0)['obliquity']:.4f} degrees today")
        23.4463 degrees today"""


@_points.points("daily")
def daily_insolation(latitude, true_longitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The daily mean insolation at the top of the atmosphere (W m-2) and the length of the day
    (hours), at `latitude` (degrees, -90 to 90, north positive) when the Sun's true longitude is
    `true_longitude` (degrees from the vernal equinox: 0 March equinox, 90 June solstice), for the
    orbit of `epoch_kyr` (thousands of years) and a solar constant of `solar_constant` W m-2.
    The three arguments broadcast together; returns (insolation, day_length) of their shape.

        >>> w, h = insol.daily_insolation(65, 90, 0)
        >>> print(f"{w:.2f} W m-2, {h:.3f} h")
        480.08 W m-2, 21.126 h"""


@_points.points("dailyCosZenith", returns="one")
def daily_mean_cos_zenith(latitude, true_longitude, epoch_kyr):
    """The daily mean cosine of the Sun's zenith angle weighted by the insolation (the mean of
    cos^2 over the mean of cos over the day; 0 when the Sun does not rise), as radiation schemes
    with a daily step take it. The arguments broadcast together.

        >>> print(f"{insol.daily_mean_cos_zenith(0, 0, 0):.6f}")   # pi/4 at the equator
        0.785398"""


@_points.points("trueLongitude", returns="one")
def true_longitude(month, day, epoch_kyr):
    """The Sun's true longitude (degrees, not reduced: negative before 21 March) on `month`-`day`
    of the 365-day calendar (whole numbers; 02-29 is not a date), for the orbit of `epoch_kyr`
    (thousands of years). The arguments broadcast together.

        >>> print(f"{insol.true_longitude(6, 21, 0):.3f} degrees")
        89.238 degrees"""


@_points.points("dayLongitude", returns="one")
def day_true_longitude(day_of_year, epoch_kyr, *, calendar="noleap"):
    """The Sun's true longitude (degrees, not reduced: negative before the equinox) at day
    `day_of_year` of `calendar` ("noleap", "360_day" or "proleptic_gregorian", of the model year
    1), for the orbit of `epoch_kyr` (thousands of years): 1 is the start of 1 January and a
    fraction the time of day (172.5 is the middle of day 172), from 1 to less than the year's
    length plus 1. For noleap at the start of a day, the date rule's longitude, that of
    true_longitude(month, day). The arguments broadcast together.

        >>> print(f"{insol.day_true_longitude(172, 0):.3f} degrees")   # 21 June
        89.238 degrees"""


@_points.points("equationOfTime", returns="one")
def equation_of_time(true_longitude, epoch_kyr):
    """The equation of time, minutes: apparent minus mean solar time when the Sun is at
    `true_longitude` on the orbit of `epoch_kyr` (the mean longitude of the Sun minus its right
    ascension). The arguments broadcast together.

        >>> print(f"{insol.equation_of_time(insol.true_longitude(11, 3, 0), 0):+.1f} minutes")
        +16.4 minutes"""


@_points.points("utcInstant", returns="dict")
def insolation_at_utc(latitude, longitude, month, day, utc_hour, epoch_kyr,
                      solar_constant=DEFAULT_SOLAR_CONSTANT, *, calendar="noleap"):
    """The insolation (W m-2), cosine of the zenith angle and the Sun's azimuth (degrees from
    north through east) at `latitude` and geographic `longitude` (degrees east) at `utc_hour`
    (universal time, hours) of `month`-`day` in `calendar` ("noleap", "360_day" or
    "proleptic_gregorian", of the model year 1): the true longitude of that instant, and the
    hour angle from the local mean solar time made apparent by the equation of time of the
    epoch's orbit. A dict of "insolation", "cos_zenith", "azimuth" and "true_longitude"; the
    arguments broadcast together.

        >>> noon = insol.insolation_at_utc(52, 0, 6, 21, 12, 0)   # at Greenwich
        >>> print(f"{noon['insolation']:.1f} W m-2, azimuth {noon['azimuth']:.1f} degrees")
        1162.4 W m-2, azimuth 179.3 degrees"""


@_points.points("annual", returns="one")
def annual_mean_insolation(latitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The annual mean insolation at the top of the atmosphere (W m-2) at `latitude` (degrees)
    for the orbit of `epoch_kyr`: the daily mean insolation averaged over the time of the year
    (Kepler's second law), not over the true longitude. The arguments broadcast together.

        >>> print(f"{insol.annual_mean_insolation(0, 0):.2f} W m-2")   # at the equator
        417.42 W m-2"""


@_points.points("interval")
def interval_insolation(latitude, start, end, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The insolation over the part of the year when the Sun's true longitude runs from `start`
    to `end` (degrees; `end` from `start` to `start + 360`, and so may pass 360; an empty interval
    gives the daily insolation at `start`, over no time): (mean, duration, energy), the time mean
    of the daily insolation (W m-2), how long the interval lasts (days of the 365.25-day year) and
    the energy received (GJ m-2). The arguments broadcast together.

        >>> mean, days, energy = insol.interval_insolation(65, 0, 180, 0)   # the summer half
        >>> print(f"{mean:.2f} W m-2 over {days:.2f} days, {energy:.3f} GJ m-2")
        364.00 W m-2 over 186.43 days, 5.863 GJ m-2"""


@_points.points(_points.months, choices=_points.MONTHS.values())
def monthly_insolation(latitude, epoch_kyr, months="calendar",
                       solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The mean insolation (W m-2) of each month, as an array with a last axis of 12 (January to
    December, or the celestial months 0-30 to 330-360 degrees with months="celestial"; the
    astronomical seasons, 4, with months="seasons"), and (mean, duration, start, end): each
    interval's duration in days and the true longitudes where it starts and ends. A calendar
    month runs from the true longitude of its first day to that of the next month's first day,
    at each epoch's orbit. latitude and epoch_kyr broadcast together.

        >>> mean, days, start, end = insol.monthly_insolation(65, 0)
        >>> print(f"June: {mean[5]:.2f} W m-2 over {days[5]:.4f} days")
        June: 474.62 W m-2 over 30.0000 days"""


@_points.points("caloric")
def caloric_half_years(latitude, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """Milankovitch's caloric half-years at `latitude`: (summer, winter, threshold), the energies
    (GJ m-2) of the half of the year in which every instant receives at least as much as any
    instant of the other half, and of the other half, and the daily insolation (W m-2) that
    divides them (0 where the polar night lasts half the year or more).

        >>> summer, winter, tau = insol.caloric_half_years(65, 0)
        >>> print(f"{summer:.3f} and {winter:.3f} GJ m-2, divided at {tau:.2f} W m-2")
        5.801 and 0.972 GJ m-2, divided at 191.90 W m-2"""


@_points.points("threshold")
def insolation_above(latitude, threshold, epoch_kyr, solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The energy (GJ m-2) received in the year while the daily insolation is at least
    `threshold` W m-2, and how many days that lasts: (energy, days). The arguments broadcast.

        >>> energy, days = insol.insolation_above(65, insol.DEFAULT_THRESHOLD, 0)
        >>> print(f"{energy:.3f} GJ m-2 over {days:.1f} days")
        5.024 GJ m-2 over 144.0 days"""


@_points.points("instantaneous")
def instantaneous_insolation(latitude, true_longitude, hour_angle, epoch_kyr,
                             solar_constant=DEFAULT_SOLAR_CONSTANT):
    """The insolation (W m-2) on a horizontal surface at the top of the atmosphere at
    `hour_angle` (degrees, 0 at local solar noon; local solar time t hours is 15 (t - 12)) on the
    day when the Sun's true longitude is `true_longitude`, and the cosine of the zenith angle
    (negative below the horizon): (insolation, cos_zenith). Its mean over the hour angle from
    -180 to 180 degrees is the daily mean insolation. The arguments broadcast together.

        >>> w, cos_z = insol.instantaneous_insolation(65, 90, 0, 0)   # at noon
        >>> print(f"{w:.2f} W m-2, cos z = {cos_z:.4f}")
        990.34 W m-2, cos z = 0.7483"""


@_points.points("duration", returns="one")
def orbital_duration(start, end, epoch_kyr):
    """The days the Sun takes on the orbit of `epoch_kyr` from true longitude `start` to `end`
    (degrees, `end` from `start` to `start + 360`), by Kepler's second law, in days of the
    365.25-day year.

        >>> print(f"{insol.orbital_duration(0, 180, 0):.2f} days")   # northern spring and summer
        186.43 days"""



def grid(latitude=None, true_longitude=None, epoch_kyr=0, *, dates=None, elements=False,
         quantity="daily", months=None, seasons=False, between=None, days=None, threshold=None,
         hours=None, hour_angles=None, utc_hours=None, grid_longitudes=None, cos_zenith=False,
         solar_constant=DEFAULT_SOLAR_CONSTANT, time_axis="epoch", calendar="noleap",
         equinox=None, reference_year=1, coefficients=None, orbit_table=None, orbit=None,
         interpolation=None, threads=1, allow_outside_range=False, wrap_true_longitude=False,
         fast=False, progress=False, chunks=None):
    """The grid that insol-grid writes as NetCDF, as an xarray.Dataset with the same dimensions,
    variables, coordinates and attributes: the insolation (W m-2) and day length (hours) over
    time x latitude x true longitude (or x date, with dates= as "MM-DD" strings or (month, day)
    pairs, turned into a longitude for each epoch's orbit), and the orbital elements along time;
    with elements=True the elements alone. Epoch after epoch is model year after model year of
    `calendar` from `reference_year` on the time axis, with the epoch and its age beside it (the
    age is indexed: ds.sel(age=6) selects the epoch 6 ka). epoch_kyr takes any epochs; each axis
    holds each value once, in increasing or decreasing order.

    quantity= takes insol-grid's other quantities, over time x latitude: "annual" (the annual
    mean), "mean" (with months="calendar" or "celestial", seasons=True, between=[(a, b), ...] in
    degrees of true longitude or days=[(a, b), ...] of the year), "caloric", "threshold"
    (threshold= W m-2, 275 by default) and "instantaneous" (with hours= local solar times,
    hour_angles= degrees, or utc_hours= at grid_longitudes=, over true_longitude or dates).
    time_axis="calendar" puts the dates (or instants, or months) of each epoch's year along time,
    each day's value at the middle of the day, as a forcing file holds them; calendar= is
    "noleap" (the date rule), "360_day" or "proleptic_gregorian", with equinox= ("03-20T12:00")
    for the last two. grid_longitudes= (degrees east) makes a longitude-latitude field.
    cos_zenith=True adds the daily mean cosine of the zenith angle to the daily insolation.

    orbit_table= (with interpolation=) takes the elements from an orbit table, and orbit= fixed
    elements (eccentricity, obliquity, perihelion), instead of the series; the attributes then
    name them. fast=True computes the daily insolation in the fast mode (as daily_insolation's
    fast=; the attribute fast_mode says so). progress=True shows the progress (through tqdm when it is installed), or calls a
    function with the share done.

    chunks={"time": n, "latitude": m} gives a Dataset backed by dask arrays, computed lazily
    chunk by chunk with the same numbers (on the time axis of the calendar, n is rounded down to
    whole years); ds.to_netcdf(...) or ds.to_zarr(...) then writes a grid larger than memory
    chunk after chunk, on dask's threads or on a dask.distributed cluster.

        >>> ds = insol.grid(latitude=65, true_longitude=90, epoch_kyr=range(-100, 1))
        >>> june = ds.insolation.sel(latitude=65, solar_longitude=90)   # W m-2
        >>> print(f"{june.size} values, today {float(june.sel(age=0)):.2f} W m-2")
        101 values, today 480.08 W m-2"""
    given = dict(locals())
    del given["chunks"]
    if chunks is not None:
        return _lazy.lazy_grid(given, chunks)
    return _grid.computed_grid(given)
