"""A second, independent implementation of insol's arithmetic, in plain Python.

It computes the orbital elements from the three series of the coefficient file, the Sun's true
longitude for a calendar date and the daily insolation with its length of day, following the
definitions of those quantities step by step. Python floats are IEEE doubles, each operation is
rounded to double, and the math module calls the same C library as the C++ core; written in the
same order of operations, this module therefore gives the same bits, and make_golden.py turns it
into the tables that the C++ tests check the core against.

It uses only the standard library, and it shares no code with the core: the coefficient file is
read by its own fixed-column slicing, and the longitude of perihelion is reduced by the two
literal loops that define it.
"""

import math

# The run's constants.
PI = 3.14159265358979  # the historical 15-digit literal, not math.pi
DEGREES_TO_RADIANS = PI / 180.0
ARCSECONDS_TO_RADIANS = PI / 648000.0
ANGLE_TOLERANCE = 0.0001  # degrees
SOLAR_CONSTANT_OVER_PI = 1367.0 / PI  # W/m^2

MONTH_LENGTHS = (31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31)

# Columns (0-based slices) of amplitude, rate and phase in the two line layouts.
_ECCENTRICITY_COLUMNS = (slice(13, 24), slice(24, 44), slice(44, 64))
_OTHER_COLUMNS = (slice(7, 20), slice(22, 32), slice(34, 44))


def _field(line, columns, line_number):
    text = line[columns].replace(" ", "")
    if "." not in text:
        # The default file writes every number with its decimal point; this reader knows no other
        # form, and says so rather than guess.
        raise ValueError(f"line {line_number}: field {text!r} has no decimal point")
    return float(text)


def read_coefficients(path):
    """The three series as lists of (amplitude, rate in radians per year, phase in radians), in
    file order: 19 eccentricity terms, 47 obliquity terms and 78 precession terms."""
    with open(path, "rb") as file:
        lines = [line.replace(b"\r", b"").decode("ascii") for line in file.read().split(b"\n")]
    if len(lines) < 150:
        raise ValueError(f"{path}: {len(lines)} lines, 150 needed")

    def terms(first, count, columns):
        result = []
        for number in range(first, first + count):
            line = lines[number - 1]
            amplitude, rate, phase = (_field(line, c, number) for c in columns)
            result.append((amplitude, rate * ARCSECONDS_TO_RADIANS, phase * DEGREES_TO_RADIANS))
        return result

    return (terms(7, 19, _ECCENTRICITY_COLUMNS), terms(26, 47, _OTHER_COLUMNS),
            terms(73, 78, _OTHER_COLUMNS))


def orbital_elements(series, t):
    """The orbital elements at epoch t (years from the present) as a dict."""
    eccentricity_terms, obliquity_terms, precession_terms = series

    sine_sum = 0.0
    cosine_sum = 0.0
    for amplitude, rate, phase in eccentricity_terms:
        argument = (rate * t) + phase
        sine_sum = sine_sum + amplitude * math.sin(argument)
        cosine_sum = cosine_sum + amplitude * math.cos(argument)
    eccentricity = math.sqrt(sine_sum * sine_sum + cosine_sum * cosine_sum)

    if abs(cosine_sum) <= 0.00000001:
        if sine_sum < 0.0:
            angle = 1.5 * PI
        elif sine_sum > 0.0:
            angle = 0.5 * PI
        else:
            angle = 0.0
    else:
        a = math.atan(sine_sum / cosine_sum)
        if cosine_sum < 0.0:
            angle = a + PI
        elif sine_sum >= 0.0:
            angle = a
        else:
            angle = (PI + PI) + a
    angle_degrees = angle / DEGREES_TO_RADIANS

    precession = t * 50.439273
    for amplitude, rate, phase in precession_terms:
        precession = precession + amplitude * math.sin((rate * t) + phase)
    precession_angle = (precession / 3600.0) + 3.392506

    x = precession_angle + angle_degrees
    while x < 0:
        x = x + 360.0
    while x >= 360.0:
        x = -360.0 + x

    obliquity = 23.320556
    for amplitude, rate, phase in obliquity_terms:
        obliquity = obliquity + math.cos((rate * t) + phase) * (amplitude / 3600.0)

    return {
        "eccentricity": eccentricity,
        "perihelionLongitude": x,
        "precessionParameter": math.sin(DEGREES_TO_RADIANS * x) * eccentricity,
        "obliquity": obliquity,
        "sinObliquity": math.sin(DEGREES_TO_RADIANS * obliquity),
        "perihelionPlus180": x + 180.0,
    }


def day_number(month, day):
    """The day of the 365-day year: the months before `month` (none for a month of 1 or less),
    then `day` as given. Month numbers past 12 go on through the same table year after year."""
    n = 0
    if month > 1:
        years, months = divmod(month - 1, 12)
        n = years * 365 + sum(MONTH_LENGTHS[:months])
    return n + day


def true_longitude(month, day, eccentricity, perihelion_plus_180):
    """The Sun's true longitude on a calendar date, degrees, not reduced to one turn."""
    e = eccentricity
    p = perihelion_plus_180
    d = DEGREES_TO_RADIANS
    n = day_number(month, day)
    omega = p * d
    e2 = e * e
    beta = math.sqrt(1.0 - e2)
    a1 = e * 0.5 + (e2 * e) * 0.125
    t1 = math.sin(omega) * (a1 * (beta + 1.0))
    t2 = math.sin(omega + omega) * ((e2 * 0.25) * (beta + 0.5))
    t3 = (((e2 * e) * 0.125) * (beta + 0.3333333333333333)) * math.sin(omega * 3.0)
    s = (t1 - t2) + t3
    mean_at_equinox = (s + s) / d
    mean_longitude = mean_at_equinox + float(n - 80) * 0.9856262833675564
    mean_anomaly = (mean_longitude - p) * d
    e3 = e2 * e
    m = mean_anomaly
    v = (m + math.sin(m) * ((e + e) - e3 * 0.25) + math.sin(m + m) * ((e * 1.25) * e)
         + math.sin(m * 3.0) * (e3 * 1.0833333333333333))
    return v / d + p


def declination_degrees(true_longitude_degrees, sin_obliquity):
    """The Sun's declination in degrees, as the daily insolation forms it."""
    sin_delta = math.sin(true_longitude_degrees * DEGREES_TO_RADIANS) * sin_obliquity
    cos_delta = math.sqrt(1.0 - sin_delta * sin_delta)
    return math.atan2(sin_delta / cos_delta, 1.0) / DEGREES_TO_RADIANS


def daily_insolation(eccentricity, perihelion_plus_180, sin_obliquity, tls, phi):
    """(case, insolation in W/m^2, day length in hours) at latitude phi (degrees) and true
    longitude tls (degrees), with the run's constants."""
    e = eccentricity
    d = DEGREES_TO_RADIANS
    phi_radians = phi * d
    rho = (1.0 - e * e) / (e * math.cos((tls - perihelion_plus_180) * d) + 1.0)
    s = (SOLAR_CONSTANT_OVER_PI / rho) / rho
    sin_delta = math.sin(tls * d) * sin_obliquity
    cos_delta = math.sqrt(1.0 - sin_delta * sin_delta)
    delta = math.atan2(sin_delta / cos_delta, 1.0)
    delta_degrees = delta / d
    a = sin_delta * math.sin(phi_radians)
    b = cos_delta * math.cos(phi_radians)
    abs_phi = abs(phi)
    abs_delta = abs(delta_degrees)
    pole_distance = abs(abs_phi + (-90.0))

    if pole_distance <= ANGLE_TOLERANCE and abs_delta <= ANGLE_TOLERANCE:
        return "pole at an equinox", 0.0, 0.0
    if abs_delta <= ANGLE_TOLERANCE:
        return "equinox", s * math.cos(phi_radians), 12.0
    if abs_phi <= ANGLE_TOLERANCE:
        return "equator", s * math.cos(delta), 12.0
    if abs_phi > 90.0 - abs_delta and phi * delta_degrees < 0.0:
        return "polar night", 0.0, 0.0
    if abs_phi > 90.0 - abs_delta and phi * delta_degrees > 0.0:
        return "polar day", (s * a) * PI, 24.0
    x = -(a / b)
    # The cosine of the sunset hour angle is kept within [-1, 1], where rounding on the polar
    # boundary could carry it just outside (a NaN passes).
    if x < -1.0:
        x = -1.0
    elif x > 1.0:
        x = 1.0
    sin_h = math.sqrt(1.0 - x * x)
    h = math.acos(x)
    return "general", ((h * a) + (b * sin_h)) * s, (h * 24.0) / PI
