// A grid from the batch kernel: the annual mean insolation at every 30 degrees of latitude over
// the last ten thousand years, computed on every core into memory, as CSV.
#include <cstdio>
#include <string>
#include <vector>

#include <insol/insol.hpp>

int main(int argc, char** argv) {
  try {
    insol::Request request;
    request.quantity = insol::Quantity::annual;
    for (int k = -10; k <= 0; ++k)
      request.epochs.push_back(insol::Epoch::fromKyr(k));
    for (int latitude = -90; latitude <= 90; latitude += 30)
      request.latitudes.push_back(latitude);
    request.orbit =
        insol::OrbitSource(insol::loadCoefficientFile(argc > 1 ? argv[1] : INSOL_COEFFICIENT_FILE));
    const insol::Grid grid(request);  // the request's rules: a RequestError names the field
    // Each field over (epoch, latitude), in C order: here the one field, the annual mean.
    const std::vector<insol::GridArray> fields = insol::computeGridArrays(grid);
    const std::vector<double>& annual = fields[0].values;
    std::printf("%s\n", insol::csvColumns(grid).c_str());  // insol-grid's columns
    for (std::size_t e = 0; e < grid.epochs(); ++e) {
      for (std::size_t row = 0; row < grid.rows(); ++row) {
        const std::string value = insol::shortestText(annual[e * grid.rows() + row]);
        std::printf("%g,%g,%s\n", request.epochs[e].kyr(), request.latitudes[row], value.c_str());
      }
    }
  } catch (const insol::Error& error) {
    std::fprintf(stderr, "annual_mean_grid: %s\n", error.what());
    return 1;
  }
  return 0;
}
