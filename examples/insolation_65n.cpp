// The classic figure: daily insolation at 65°N at the June solstice over the last million years.
#include <charconv>
#include <cstdio>

#include <insol/insol.hpp>

// Loads the coefficients once, then for each of 1001 epochs derives an orbit and from it the day's
// insolation, printed as one CSV row. Library errors go to stderr with status 1, leaving standard
// output to the data.
int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : INSOL_COEFFICIENT_FILE;
  try {
    const insol::OrbitSource series(insol::loadCoefficientFile(path));
    const insol::Latitude latitude(65.0);
    const insol::TrueLongitude solstice(90.0);
    std::printf("epoch_kyr,insolation_w_m2\n");
    for (int k = -1000; k <= 0; ++k) {
      const insol::OrbitalElements orbit = series.at(insol::Epoch::fromKyr(k));
      const insol::DayInsolation day = insol::dailyInsolation(orbit, latitude, solstice);
      char value[32];
      *std::to_chars(value, value + sizeof value - 1, day.insolation).ptr = '\0';
      std::printf("%d,%s\n", k, value);
    }
  } catch (const insol::Error& error) {
    std::fprintf(stderr, "insolation_65n: %s\n", error.what());
    return 1;
  }
  return 0;
}
