"""The checks of the arguments that Python itself must make before the library sees them: their
types (numbers, switches, whole numbers) and their forms (axes, dates, intervals, the
equinox). Every rule about their values is the library's."""
import numpy as np

from . import _insol
from ._errors import NAMES, RequestError


def whole(name, value):
    """`value` as an int, refusing what is not a whole number (True and False too)."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be a whole number, got {value!r}")
    return int(value)


def flag(name, value):
    """A switch: True or False (numpy's too), never a truthy string such as 'no'."""
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be True or False, got {value!r}")
    return bool(value)


def numbers(name, value):
    """`value` as an array of float64, refusing what is not real numbers."""
    array = np.asarray(value)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be real numbers, got {array.dtype} ({value!r})")
    array = array.astype(np.float64, copy=False)
    if not array.flags.aligned or any(stride % 8 for stride in array.strides):
        # A field of packed records, or a buffer at an odd offset: read through a copy.
        array = np.ascontiguousarray(array)
    return array


def solar_constant(value):
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"solar_constant must be a number of W m-2, got {value!r}")
    return float(value)


def axis(field, value):
    """The values of an axis: numbers along one dimension."""
    if value is None:
        return []
    array = np.atleast_1d(numbers(NAMES[field], value))
    if array.ndim != 1:
        raise RequestError(field, f"expected values along one dimension, got an array of shape "
                                  f"{array.shape}")
    return [float(x) for x in array]


def date_pair(date):
    if isinstance(date, str):
        month, day = _insol.read_date(date)  # the library's reader, as insol-grid's
        return float(month), float(day)
    month, day = date
    return float(numbers("dates", month)), float(numbers("dates", day))


# The intervals that grid() takes as pairs: (its argument, the request's field, what a pair holds).
_PAIRS = {"between": ("between", "(start, end) pairs of degrees of true longitude, such as "
                                 "[(0, 90), (350, 380)]"),
          "days": ("dayRanges", "(first, last) pairs of days of the year, such as [(1, 31), "
                                "(335, 365)]")}


def pairs(given, name="between"):
    """The intervals of between= or days=: a pair or a sequence of them."""
    if isinstance(given, (str, bytes)) or not hasattr(given, "__len__"):
        raise TypeError(f"{name} must be {_PAIRS[name][1]}, got {given!r}")
    if len(given) == 2 and all(np.ndim(x) == 0 and not isinstance(x, (str, bytes))
                               for x in given):
        return [given]
    return list(given)


def interval(pair, name="between"):
    field, holds = _PAIRS[name]
    if isinstance(pair, (str, bytes)) or not hasattr(pair, "__len__") or len(pair) != 2:
        raise TypeError(f"{name} must be {holds}, got the item {pair!r}")
    return float(numbers(field, pair[0])), float(numbers(field, pair[1]))


def equinox(value):
    """equinox= as "MM-DD" or "MM-DDTHH:MM", or (month, day[, hour])."""
    if value is None:
        return None
    if isinstance(value, str):
        (month, day), hours = _insol.read_equinox(value)  # the library's reader
        return (float(month), float(day)), hours
    parts = tuple(value)
    if len(parts) not in (2, 3):
        raise TypeError(f"equinox must be 'MM-DD[THH:MM]' or (month, day[, hour]), got "
                        f"{value!r}")
    hours = float(numbers("equinox", parts[2])) if len(parts) == 3 else 0.0
    return (float(numbers("equinox", parts[0])), float(numbers("equinox", parts[1]))), hours
