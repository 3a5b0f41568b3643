"""The functions over points: a signature of their own arguments and the common keywords, their
arguments broadcast together and computed by the library's point quantity, the results in the
arguments' shape (or DataArrays, given DataArrays)."""
import functools
import inspect
import math

import numpy as np

from . import _insol
from ._arguments import flag, numbers, solar_constant, whole
from ._errors import NAMES, POINT_NAMES, RequestError, call_names, named_as
from ._memory import memory_check
from ._progress import Progress
from ._sources import source
from ._xarray import labelled, labelled_points

QUANTITIES = {name: (inputs, outputs, width, solar)
              for name, inputs, outputs, width, solar in _insol.point_quantities}

# The keyword arguments that every function over points takes, after its own.
COMMON = [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=default)
          for name, default in [("coefficients", None), ("orbit_table", None), ("orbit", None),
                                ("interpolation", None), ("threads", 1),
                                ("allow_outside_range", False), ("fast", False),
                                ("progress", False)]]


def points(quantity, returns="tuple", choices=None):
    """The function whose signature follows, with the keyword arguments of COMMON after its own:
    its array arguments, in the order of the library's point quantity `quantity` (a name, or a
    function of the bound arguments that gives one of `choices`), are broadcast together and
    computed by the library; the results come back in their shape, as a tuple, one array
    ("one") or a dict ("dict")."""
    def decorate(function):
        signature = _signature(function, choices or [quantity])

        @functools.wraps(function)
        def wrapper(*args, **kwargs):
            arguments = signature.bind(*args, **kwargs)
            arguments.apply_defaults()
            given = arguments.arguments
            name = quantity(given) if callable(quantity) else quantity
            # Here, so that a warning of the source names the line that called the function.
            orbit_source, path = source(given["coefficients"], given["orbit_table"],
                                    given["interpolation"], given["orbit"])
            results = _results(name, orbit_source, path, given)
            return _returned(results, QUANTITIES[name][1], returns)

        wrapper.__signature__ = signature
        return wrapper
    return decorate


def _signature(function, quantities):
    """The signature of `function` with the keywords of COMMON, checked to name every input of
    the point quantities `quantities`."""
    own = inspect.signature(function)
    signature = own.replace(parameters=list(own.parameters.values()) + COMMON)
    for name in quantities:
        for field in QUANTITIES[name][0]:
            assert POINT_NAMES[field] in signature.parameters, (function, field)
    return signature


def _results(name, orbit_source, path, given):
    """The results of the point quantity `name` at the arguments `given`, from the source of the
    orbital elements `orbit_source` (read from the coefficient file `path`, if any)."""
    inputs, outputs, width, _ = QUANTITIES[name]
    spelled = [POINT_NAMES[field] for field in inputs]
    compute = functools.partial(_compute, name, orbit_source, spelled, outputs, width, given)
    values = [given[spell] for spell in spelled]
    if labelled(values):
        return labelled_points(compute, values, name, outputs, width, path)
    return compute(*values)


def _returned(results, outputs, returns):
    if returns == "one":
        return results[0]
    if returns == "dict":
        return dict(zip(outputs, results))
    return tuple(results)


def _compute(name, orbit_source, spelled, outputs, width, given, *values):
    """The point quantity `name` at `values`, the arguments `spelled`, broadcast together."""
    # Broadcast views, read through their strides: nothing is expanded.
    arrays = np.broadcast_arrays(*[numbers(spell, value)
                                   for spell, value in zip(spelled, values)])
    shape = arrays[0].shape
    memory_check("the results", "compute fewer points at a time")(
        8.0 * math.prod(shape) * len(outputs) * width)
    progress = Progress(given["progress"])
    with named_as(call_names(POINT_NAMES, given["coefficients"], given["orbit_table"],
                             given["orbit"])):
        computed = _insol.points(
            name, orbit_source, list(shape), arrays,
            solar_constant(given.get("solar_constant", _insol.default_solar_constant)),
            flag("allow_outside_range", given["allow_outside_range"]), flag("fast", given["fast"]),
            whole("threads", given["threads"]), str(given.get("calendar", "noleap")),
            progress.callback)
    progress.finish()
    return tuple(v[()] if v.ndim == 0 else v for v in computed)


# The months by name, and the library's point quantity of each: from the library's table.
MONTHS = dict(_insol.months_quantities)


def months(arguments):
    """The point quantity of monthly_insolation: that of its months=."""
    chosen = arguments["months"]
    if chosen not in MONTHS:
        names = [repr(name) for name in MONTHS]
        choices = ", ".join(names[:-1]) + " or " + names[-1]
        raise RequestError("intervals", f"expected months {choices}, got {chosen!r}",
                           names=dict(NAMES, intervals="months"))
    return MONTHS[chosen]
