"""grid(): the library's Request filled from the arguments, computed by the library's Grid, and
the xarray.Dataset of its layout and values, as xarray reads insol-grid's NetCDF file."""
import datetime

import numpy as np

from . import _insol
from ._arguments import (axis, date_pair, equinox, flag, interval, numbers, pairs, solar_constant,
                         whole)
from ._errors import NAMES, RequestError, call_names, named_as
from ._files import coefficient_file_title
from ._memory import memory_check
from ._progress import Progress
from ._sources import source

# The arguments of grid() that _request takes as its options.
_OPTIONS = ("months", "seasons", "between", "days", "threshold", "hours", "hour_angles",
            "utc_hours", "grid_longitudes", "cos_zenith", "solar_constant", "allow_outside_range",
            "fast", "wrap_true_longitude", "time_axis", "calendar", "equinox", "reference_year")


def computed_grid(given, values="all"):
    """The Dataset of grid(**given): all its values, all but its fields over time and latitude
    ("all but fields": they are then zeros that take no memory), or only those known without
    computing ("known": the orbital elements are zeros too)."""
    coefficients, orbit_table, orbit = given["coefficients"], given["orbit_table"], given["orbit"]
    orbit_source, path = source(coefficients, orbit_table, given["interpolation"], orbit)
    names = call_names(NAMES, coefficients, orbit_table, orbit)
    with named_as(names):
        request = _request(orbit_source, given["epoch_kyr"], given["latitude"],
                           given["true_longitude"], given["dates"], given["quantity"],
                           given["elements"], {name: given[name] for name in _OPTIONS})
    progress = Progress(given["progress"])
    check_memory = memory_check("the grid's values",
                                "give chunks= to compute it lazily, chunk by chunk")
    with named_as(names):
        result = _insol.grid(request, whole("threads", given["threads"]), path, _history(),
                             _references(orbit_source, path), values, check_memory,
                             progress.callback)
    progress.finish()
    dataset = _dataset(result)
    if given["time_axis"] == "epoch":
        dataset = dataset.set_xindex("age")
    return dataset


def _history():
    """The history attribute of a grid made now."""
    return (datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
            + ": insol.grid (Python)")


def _references(orbit_source, path):
    """The references attribute: the first line of the coefficient file, or the orbit table's
    description."""
    return coefficient_file_title(path) if path else (
        orbit_source.description if orbit_source.from_table else "")


def _request(orbit_source, epoch_kyr, latitude, true_longitude, dates, quantity, elements,
             options):
    """The library's request of grid(): the arguments as its fields, the names read by the
    library's tables; Grid checks it as it does insol-grid's."""
    chosen = _quantity(quantity, elements)
    request = _insol.Request()
    request.orbit = orbit_source
    request.quantity = _insol.quantity_named(chosen)
    request.epochs = axis("epochs", epoch_kyr)
    request.latitudes = axis("latitudes", latitude)
    request.longitudes = axis("longitudes", true_longitude)
    request.dates = ([] if dates is None else
                     [date_pair(d) for d in ([dates] if isinstance(dates, str) else dates)])
    _set_intervals(request, options)
    _set_options(request, options)
    _set_time_axis(request, options)
    return request


def _quantity(quantity, elements):
    """The name of the quantity of quantity= and elements=."""
    elements = flag("elements", elements)
    if elements and quantity != "daily":
        raise RequestError("quantity", "elements=True writes the orbital elements; it takes no "
                                       "other quantity")
    return "elements" if elements else str(quantity)


def _set_intervals(request, options):
    """The intervals of the year of months=, seasons=, between= or days=, one of them."""
    # None, "" and [] alike mean "not given".
    months = "" if options["months"] is None else str(options["months"])
    seasons = flag("seasons", options["seasons"])
    between = _intervals(options["between"], "between")
    days = _intervals(options["days"], "days")
    if sum(bool(value) for value in (months, seasons, between, days)) > 1:
        raise RequestError("intervals", "expected one of {intervals}, not several")
    if months:
        request.intervals = _insol.months_named(months)
    elif seasons:
        request.intervals = _insol.Intervals.seasons
    elif between:
        request.intervals = _insol.Intervals.between
        request.between = between
    elif days:
        request.intervals = _insol.Intervals.days
        request.dayRanges = days


def _intervals(given, name):
    return [] if given is None else [interval(i, name) for i in pairs(given, name)]


def _set_options(request, options):
    """The threshold, the instants of the day, the grid's longitudes and the switches."""
    threshold = options["threshold"]
    request.threshold = None if threshold is None else float(numbers("threshold", threshold))
    request.solarTimes = axis("solarTimes", options["hours"])
    request.hourAngles = axis("hourAngles", options["hour_angles"])
    request.utcHours = axis("utcHours", options["utc_hours"])
    request.gridLongitudes = axis("gridLongitudes", options["grid_longitudes"])
    request.cosZenith = flag("cos_zenith", options["cos_zenith"])
    request.solarConstant = solar_constant(options["solar_constant"])
    request.allowOutsideRange = flag("allow_outside_range", options["allow_outside_range"])
    request.fast = flag("fast", options["fast"])
    request.wrapTrueLongitude = flag("wrap_true_longitude", options["wrap_true_longitude"])


def _set_time_axis(request, options):
    """The time axis, its calendar, the equinox and the first model year."""
    request.timeAxis = _insol.time_axis_named(str(options["time_axis"]))
    request.calendarKind = _insol.calendar_named(str(options["calendar"]))
    given_equinox = equinox(options["equinox"])
    if given_equinox is not None:
        (month, day), hours = given_equinox
        request.equinox = (month, day, hours)
    request.firstYear = whole("reference_year", options["reference_year"])


def _dataset(result):
    """The xarray.Dataset of a grid's layout and values, as xarray reads the NetCDF file: built
    from the file's variables and attributes and decoded by xarray's CF decoding (the time axis
    as cftime dates of its calendar, the coordinates that the data variables name as
    coordinates)."""
    import xarray as xr

    sizes = dict(result["dimensions"])
    variables = {}
    for name, dimensions, attributes, values in result["variables"]:
        shape = tuple(sizes[d] for d in dimensions)
        if values is None:  # not computed: a lazy grid's fields, as their first value
            values = np.broadcast_to(np.float64(0.0), shape)
        variables[name] = xr.Variable(dimensions, np.asarray(values).reshape(shape), attributes)
    # Model years in cftime's dates, as xarray takes them for every model calendar; numpy's
    # cannot hold the years of a proleptic Gregorian axis from year 1.
    dataset = xr.decode_cf(xr.Dataset(variables, attrs=result["attributes"]), use_cftime=True)
    for variable in dataset.variables.values():
        # No value is missing, and CF allows no fill value on a coordinate: written as
        # insol-grid writes them, without one (xarray would add NaN to every float variable).
        variable.encoding["_FillValue"] = None
    return dataset
