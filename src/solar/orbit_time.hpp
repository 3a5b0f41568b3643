// The mean anomaly along the orbit, from which every duration of the year follows.
#pragma once

namespace insol {

/// The mean anomaly, radians, continued over whole turns, when the Sun's true longitude is
/// `lambda` (radians): the true anomaly lambda - perihelion (the perihelion longitude plus 180
/// degrees, in radians) becomes the eccentric anomaly E = 2 atan(scale tan(v / 2)) with
/// scale = sqrt((1 - e) / (1 + e)), and the mean anomaly E - e sin E (Kepler's equation). Each
/// turn of the true longitude adds one turn of 2 pi (the run's pi).
double meanAnomaly(double eccentricity, double scale, double perihelion, double lambda);

/// sqrt((1 - e) / (1 + e)) for the eccentricity `e`.
double eccentricAnomalyScale(double eccentricity);

}  // namespace insol
