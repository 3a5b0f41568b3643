"""The module's own error and warning: RequestError, which names the arguments as Python spells
them (the library's fields by their C++ names, and its reasons, spelled again), and
CoefficientFileWarning."""
import contextlib

from . import _insol
from ._insol import Error

# The arguments as Python names them: the library's fields by their C++ names.
NAMES = {
    "quantity": "quantity", "epochs": "epoch_kyr", "latitudes": "latitude",
    "longitudes": "true_longitude", "dates": "dates", "month": "month", "day": "day",
    "intervals": "months, seasons, between or days", "between": "between", "start": "start",
    "end": "end", "threshold": "threshold", "solarTimes": "hours", "hourAngles": "hour_angles",
    "orbit": "coefficients or orbit_table", "solarConstant": "solar_constant",
    "allowOutsideRange": "allow_outside_range", "wrapTrueLongitude": "wrap_true_longitude",
    "timeAxis": "time_axis", "threads": "threads", "calendar": "calendar", "equinox": "equinox",
    "firstYear": "reference_year", "gridLongitudes": "grid_longitudes", "utcHours": "utc_hours",
    "dayRanges": "days", "cosZenith": "cos_zenith",
}
INTERVALS = {"calendarMonths": "months='calendar'", "celestialMonths": "months='celestial'",
             "seasons": "seasons=True", "between": "between"}
# The same in the functions over points, whose arguments are values at points, not axes.
POINT_NAMES = dict(NAMES, hourAngles="hour_angle", gridLongitudes="longitude",
                   utcHours="utc_hour", dayOfYear="day_of_year")


def call_names(names, coefficients, orbit_table, orbit=None):
    """`names` with the source of the elements named as the call gave it."""
    if orbit is not None:
        return dict(names, orbit="orbit")
    if orbit_table is not None:
        return dict(names, orbit="orbit_table")
    if coefficients is not None:
        return dict(names, orbit="coefficients")
    return names


def _spelling(names):
    def spell(field, value):
        if field == "intervals" and value:
            return INTERVALS.get(value, value)
        if field == "quantity" and value == "elements":
            return "elements=True"
        name = names.get(field, field)
        if not value:
            return name
        number = value.lstrip("-+").replace(".", "", 1).isdigit()
        return f"{name}={value}" if number else f"{name}={value!r}"
    return spell


class RequestError(Error, ValueError):
    """An argument that the library's rules refuse: `field` is the argument (as this module names
    it) and `reason` says why, naming other arguments the same way."""

    __module__ = "insol"  # shown, caught and pickled as insol.RequestError

    def __init__(self, field, reason, names=None):
        super().__init__(field, reason)
        self._field, self._reason = field, reason
        self.names = NAMES if names is None else names

    @property
    def field(self):
        return _spelling(self.names)(self._field, "")

    @property
    def reason(self):
        return _insol.spelled_reason(self._reason, _spelling(self.names))

    def __str__(self):
        return f"{self.field}: {self.reason}"


_insol.set_request_error_class(RequestError)


@contextlib.contextmanager
def named_as(names):
    """Within it, a RequestError names the arguments by `names`: those of the call."""
    try:
        yield
    except RequestError as error:
        error.names = names
        raise


class CoefficientFileWarning(UserWarning):
    """The default coefficient file is not the installed one: an INSOL.IN in the current folder
    takes its place."""

    __module__ = "insol"  # shown and filtered as insol.CoefficientFileWarning
