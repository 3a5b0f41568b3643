// The compiled part of the Python module insol: the library's point computations and grids over
// numpy arrays, the GIL released while they run. insol/__init__.py broadcasts the arguments as
// numpy does and shapes the results; every value is the library's, to the bit, and every rule is
// the library's: a RequestError reaches Python as insol.RequestError, in Python's spelling.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "insol/insol.hpp"

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The Python class of request errors (insol.RequestError), given by the package when it loads.
py::object requestErrorClass;

// Whether Python has a signal to raise (Ctrl-C): asked by the calling thread, without the GIL,
// while a long computation runs. The exception, KeyboardInterrupt, is then set, and raised once
// the library has stopped and thrown Interrupted.
bool pythonInterrupted() {
  py::gil_scoped_acquire held;
  return PyErr_CheckSignals() != 0;
}

const insol::PointQuantityInfo& pointQuantityNamed(const std::string& name) {
  for (const insol::PointQuantityInfo& info : insol::pointQuantities()) {
    if (name == info.name) return info;
  }
  throw py::value_error("no point quantity called '" + name + "'");
}

// The quantity `name` at the points of `inputs` (flat arrays of one size): one flat array per
// output, of the points times the output's width.
py::list points(const std::string& name, const insol::OrbitSource& source,
                const std::vector<Doubles>& inputs, double solarConstant, bool allowOutsideRange,
                long long threads) {
  const insol::PointQuantityInfo& info = pointQuantityNamed(name);
  const std::size_t count = inputs.empty() ? 0 : static_cast<std::size_t>(inputs[0].size());
  std::vector<const double*> in;
  for (const Doubles& input : inputs) {
    if (static_cast<std::size_t>(input.size()) != count) {
      throw py::value_error("the inputs of a point quantity have one size");
    }
    in.push_back(input.data());
  }
  py::list results;
  std::vector<double*> out;
  for (std::size_t k = 0; k < info.outputs.size(); ++k) {
    Doubles output(static_cast<py::ssize_t>(count * info.width));
    out.push_back(output.mutable_data());
    results.append(output);
  }
  insol::PointOptions options;
  options.orbit = source;
  options.solarConstant = solarConstant;
  options.allowOutsideRange = allowOutsideRange;
  options.threads = insol::computingThreads(threads);
  options.interrupted = pythonInterrupted;
  {
    py::gil_scoped_release released;
    insol::computePoints(info.quantity, options, count, in, out);
  }
  return results;
}

// What grid() takes beyond the source, as Python gives it.
struct GridArguments {
  std::vector<double> epochs;
  std::vector<double> latitudes;
  std::vector<double> longitudes;
  std::vector<std::pair<double, double>> dates;
  std::string quantity;
  std::string months;
  bool seasons = false;
  std::vector<std::pair<double, double>> between;
  std::optional<double> threshold;
  std::vector<double> hours;
  std::vector<double> hourAngles;
  double solarConstant = insol::defaultSolarConstant;
  bool allowOutsideRange = false;
  bool wrapTrueLongitude = false;
};

// The request of grid(): Python's values as the request's fields; Grid checks them.
insol::Request gridRequest(const insol::OrbitSource& source, const GridArguments& a) {
  using insol::RequestField;
  insol::Request request;
  const std::optional<insol::Quantity> quantity = insol::quantityNamed(a.quantity);
  if (!quantity) {
    throw insol::RequestError(RequestField::quantity,
                              "expected daily, annual, mean, caloric, threshold, instantaneous "
                              "or elements, got '" +
                                  a.quantity + "'");
  }
  request.quantity = *quantity;
  for (const double kyr : a.epochs)
    request.epochs.push_back(insol::Epoch::fromKyr(kyr));
  request.latitudes = a.latitudes;
  request.longitudes = a.longitudes;
  for (const auto& [month, day] : a.dates) {
    request.dates.push_back({insol::wholeNumberOf(month, RequestField::dates),
                             insol::wholeNumberOf(day, RequestField::dates)});
  }
  if (!a.months.empty()) {
    if (a.months != "calendar" && a.months != "celestial") {
      throw insol::RequestError(
          RequestField::intervals,
          "expected months 'calendar' or 'celestial', got '" + a.months + "'");
    }
    request.intervals = a.months == "calendar" ? insol::Intervals::calendarMonths
                                               : insol::Intervals::celestialMonths;
  }
  const int intervals =
      (a.months.empty() ? 0 : 1) + (a.seasons ? 1 : 0) + (a.between.empty() ? 0 : 1);
  if (intervals > 1) {
    throw insol::RequestError(RequestField::intervals, "expected one of {intervals}, not several");
  }
  if (a.seasons) request.intervals = insol::Intervals::seasons;
  if (!a.between.empty()) {
    request.intervals = insol::Intervals::between;
    for (const auto& [start, end] : a.between)
      request.between.push_back({start, end});
  }
  request.threshold = a.threshold;
  request.solarTimes = a.hours;
  request.hourAngles = a.hourAngles;
  request.orbit = source;
  request.solarConstant = a.solarConstant;
  request.allowOutsideRange = a.allowOutsideRange;
  request.wrapTrueLongitude = a.wrapTrueLongitude;
  return request;
}

py::object attributeValue(const insol::Attribute& attribute) {
  if (const auto* text = std::get_if<std::string>(&attribute.value)) {
    // Texts from files (a table's comment) may hold any bytes.
    return py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text->data(), static_cast<py::ssize_t>(text->size()), "replace"));
  }
  return py::float_(std::get<double>(attribute.value));
}

py::dict attributes(const std::vector<insol::Attribute>& list) {
  py::dict result;
  for (const insol::Attribute& attribute : list)
    result[py::str(attribute.name)] = attributeValue(attribute);
  return result;
}

// The computed values of a grid, as flat arrays: the fields over (epoch, latitude, column), the
// values per epoch and column, the elements per epoch.
struct GridValues {
  std::vector<Doubles> fields;
  std::vector<Doubles> columnValues;
  std::vector<Doubles> elements;
};

GridValues computeValues(const insol::Grid& grid, unsigned threads) {
  const std::size_t epochs = grid.epochs();
  const std::size_t rows = grid.rows();
  const std::size_t columns = grid.columns();
  GridValues values;
  for (std::size_t f = 0; f < grid.fields(); ++f)
    values.fields.emplace_back(static_cast<py::ssize_t>(epochs * rows * columns));
  for (std::size_t v = 0; v < 3; ++v)
    values.columnValues.emplace_back(static_cast<py::ssize_t>(epochs * columns));
  for (std::size_t e = 0; e < 4; ++e)
    values.elements.emplace_back(static_cast<py::ssize_t>(epochs));
  std::vector<double*> fields, perColumn, elements;
  for (Doubles& array : values.fields)
    fields.push_back(array.mutable_data());
  for (Doubles& array : values.columnValues)
    perColumn.push_back(array.mutable_data());
  for (Doubles& array : values.elements)
    elements.push_back(array.mutable_data());
  py::gil_scoped_release released;
  // Each computing thread copies its own pieces into place, so that the copies, and the first
  // touch of the result's pages, are spread over the threads too.
  insol::computeGrid(
      grid, threads,
      [&](insol::GridPiece& piece) {
        const std::size_t epoch = piece.epochIndex;
        if (piece.firstOfEpoch) {
          elements[0][epoch] = piece.orbit.eccentricity();
          elements[1][epoch] = piece.orbit.perihelionLongitude();
          elements[2][epoch] = piece.orbit.precessionParameter();
          elements[3][epoch] = piece.orbit.obliquity();
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
          for (std::size_t r = 0; r < piece.rows; ++r) {
            const std::size_t at =
                (epoch * rows + piece.firstRow + r) * columns + piece.firstColumn;
            std::memcpy(fields[f] + at, piece.values[f].data() + r * piece.columns,
                        piece.columns * sizeof(double));
          }
        }
        if (piece.firstRow != 0) return;
        for (std::size_t v = 0; v < 3; ++v) {
          if (piece.columnValues[v].empty()) continue;
          std::memcpy(perColumn[v] + epoch * columns + piece.firstColumn,
                      piece.columnValues[v].data(), piece.columns * sizeof(double));
        }
      },
      [](const insol::GridPiece&) {}, nullptr, pythonInterrupted);
  return values;
}

// Every stride-th column of each epoch, and the dates' longitudes as written.
Doubles columnValuesOf(const insol::Grid& grid, const Doubles& all, std::size_t stride) {
  const std::size_t epochs = grid.epochs();
  const std::size_t columns = grid.columns();
  const std::size_t kept = columns / stride;
  Doubles chosen(static_cast<py::ssize_t>(epochs * kept));
  const double* in = all.data();
  double* out = chosen.mutable_data();
  for (std::size_t epoch = 0; epoch < epochs; ++epoch) {
    for (std::size_t k = 0; k < kept; ++k) {
      const double value = in[epoch * columns + k * stride];
      out[epoch * kept + k] = grid.overDays() ? grid.writtenTrueLongitude(value) : value;
    }
  }
  return chosen;
}

py::object variableValues(const insol::Grid& grid, const insol::Variable& variable,
                          const GridValues& values) {
  using insol::ValueSource;
  switch (variable.source) {
    case ValueSource::fixed:
      if (variable.type == insol::ValueType::int32) {
        std::vector<std::int32_t> integers;
        for (const double value : variable.values)
          integers.push_back(static_cast<std::int32_t>(value));
        return py::array_t<std::int32_t>(static_cast<py::ssize_t>(integers.size()),
                                         integers.data());
      }
      return py::array_t<double>(static_cast<py::ssize_t>(variable.values.size()),
                                 variable.values.data());
    case ValueSource::epoch:
    case ValueSource::age: {
      std::vector<std::int32_t> times;
      for (const insol::Epoch epoch : grid.request().epochs) {
        const auto kyr = static_cast<std::int32_t>(epoch.kyr());
        times.push_back(variable.source == ValueSource::age ? -kyr : kyr);
      }
      return py::array_t<std::int32_t>(static_cast<py::ssize_t>(times.size()), times.data());
    }
    case ValueSource::element:
      return values.elements[variable.index];
    case ValueSource::field:
      return values.fields[variable.index];
    case ValueSource::columnValue:
      return columnValuesOf(grid, values.columnValues[variable.index], variable.stride);
  }
  return py::none();
}

// The layout and the values of a grid: {"dimensions": [(name, length)], "variables": [(name,
// dimensions, attributes, values)], "attributes": {...}}, values as flat arrays in C order.
py::dict grid(const insol::OrbitSource& source, const GridArguments& arguments, long long threads,
              const insol::LayoutOptions& options) {
  const insol::Grid grid(gridRequest(source, arguments));
  const insol::GridLayout layout = insol::gridLayout(grid, options);
  const GridValues values = computeValues(grid, insol::computingThreads(threads));
  py::list variables;
  for (const insol::Variable& variable : layout.variables) {
    variables.append(py::make_tuple(variable.name, variable.dimensions,
                                    attributes(variable.attributes),
                                    variableValues(grid, variable, values)));
  }
  py::dict result;
  result["dimensions"] = layout.dimensions;
  result["variables"] = variables;
  result["attributes"] = attributes(layout.globals);
  return result;
}

const char* kindName(insol::OrbitSource::Kind kind) {
  switch (kind) {
    case insol::OrbitSource::Kind::series:
      return "series";
    case insol::OrbitSource::Kind::table:
      return "table";
    case insol::OrbitSource::Kind::fixed:
      return "fixed";
    case insol::OrbitSource::Kind::none:
      break;
  }
  return "none";
}

void defineOrbitSource(py::module_& module) {
  py::class_<insol::OrbitSource>(
      module, "OrbitSource",
      "Where the orbital elements come from: the series of a coefficient file, an orbit table "
      "interpolated between its rows (insol.load_orbit_table), or fixed elements.")
      .def_property_readonly("kind", [](const insol::OrbitSource& s) { return kindName(s.kind()); })
      .def_property_readonly("from_table",
                             [](const insol::OrbitSource& s) { return s.table() != nullptr; })
      .def_property_readonly("first_epoch_kyr",
                             [](const insol::OrbitSource& s) { return s.firstEpoch().kyr(); })
      .def_property_readonly("last_epoch_kyr",
                             [](const insol::OrbitSource& s) { return s.lastEpoch().kyr(); })
      .def_property_readonly("interpolation",
                             [](const insol::OrbitSource& s) -> py::object {
                               if (s.table() == nullptr) return py::none();
                               return py::str(insol::interpolationName(s.table()->interpolation()));
                             })
      .def_property_readonly(
          "name", [](const insol::OrbitSource& s) { return s.table() ? s.table()->name() : ""; })
      .def_property_readonly("rows",
                             [](const insol::OrbitSource& s) {
                               return s.table() ? s.table()->rows().size() : std::size_t{0};
                             })
      .def_property_readonly("description", [](const insol::OrbitSource& s) {
        return attributeValue({"", s.table() ? s.table()->description() : ""});
      });
}

void defineSources(py::module_& module) {
  py::class_<insol::CoefficientTables>(module, "CoefficientTables",
                                       "The three series of a coefficient file.");
  defineOrbitSource(module);
  module.def(
      "load_coefficients",
      [](const std::string& path) {
        py::gil_scoped_release released;
        return insol::loadCoefficientFile(path);
      },
      py::arg("path"));
  module.def("find_coefficients", &insol::findCoefficientFile, py::arg("places"));
  module.def("coefficient_file_title", &insol::coefficientFileTitle, py::arg("path"));
  module.def(
      "series_source", [](const insol::CoefficientTables& t) { return insol::OrbitSource(t); },
      py::arg("tables"));
  module.def(
      "load_orbit_table",
      [](const std::string& path, const std::string& interpolation) {
        if (interpolation != "linear" && interpolation != "cubic") {
          throw insol::RequestError(
              insol::RequestField::orbit,
              "expected the interpolation 'linear' or 'cubic', got '" + interpolation + "'");
        }
        py::gil_scoped_release released;
        return insol::OrbitSource(insol::loadOrbitTable(path, interpolation == "cubic"
                                                                  ? insol::Interpolation::cubic
                                                                  : insol::Interpolation::linear));
      },
      py::arg("path"), py::arg("interpolation"));
}

void defineComputations(py::module_& module) {
  py::list quantities;
  for (const insol::PointQuantityInfo& info : insol::pointQuantities()) {
    py::list inputs;
    for (const insol::RequestField field : info.inputs)
      inputs.append(insol::fieldName(field));
    quantities.append(
        py::make_tuple(info.name, inputs, info.outputs, info.width, info.takesSolarConstant));
  }
  module.attr("point_quantities") = quantities;
  module.def("points", &points, py::arg("quantity"), py::arg("source"), py::arg("inputs"),
             py::arg("solar_constant"), py::arg("allow_outside_range"), py::arg("threads"));
  module.def(
      "grid",
      [](const insol::OrbitSource& source, GridArguments arguments, long long threads,
         const std::string& coefficientFile, const std::string& history,
         const std::string& references) {
        insol::LayoutOptions options;
        options.source = std::string("insol Python module ") + insol::versionString;
        options.history = history;
        options.references = references;
        options.coefficientFile = coefficientFile;
        return grid(source, arguments, threads, options);
      },
      py::arg("source"), py::arg("arguments"), py::arg("threads"), py::arg("coefficient_file"),
      py::arg("history"), py::arg("references"));
  py::class_<GridArguments>(module, "GridArguments")
      .def(py::init<>())
      .def_readwrite("epochs", &GridArguments::epochs)
      .def_readwrite("latitudes", &GridArguments::latitudes)
      .def_readwrite("longitudes", &GridArguments::longitudes)
      .def_readwrite("dates", &GridArguments::dates)
      .def_readwrite("quantity", &GridArguments::quantity)
      .def_readwrite("months", &GridArguments::months)
      .def_readwrite("seasons", &GridArguments::seasons)
      .def_readwrite("between", &GridArguments::between)
      .def_readwrite("threshold", &GridArguments::threshold)
      .def_readwrite("hours", &GridArguments::hours)
      .def_readwrite("hour_angles", &GridArguments::hourAngles)
      .def_readwrite("solar_constant", &GridArguments::solarConstant)
      .def_readwrite("allow_outside_range", &GridArguments::allowOutsideRange)
      .def_readwrite("wrap_true_longitude", &GridArguments::wrapTrueLongitude);
}

void defineErrors(py::module_& module) {
  const py::object error =
      py::register_exception<insol::Error>(module, "Error", PyExc_RuntimeError);
  py::register_exception<insol::FileError>(module, "FileError", error);
  py::register_exception<insol::CoefficientFileError>(module, "CoefficientFileError",
                                                      module.attr("FileError"));
  py::register_exception<insol::OrbitTableError>(module, "OrbitTableError",
                                                 module.attr("FileError"));
  module.def(
      "set_request_error_class", [](py::object type) { requestErrorClass = std::move(type); },
      py::arg("type"));
  module.def(
      "spelled_reason",
      [](const std::string& reason,
         const std::function<std::string(std::string, std::string)>& spell) {
        return insol::spelledReason(reason, [&](insol::RequestField field, std::string_view value) {
          return spell(insol::fieldName(field), std::string(value));
        });
      },
      py::arg("reason"), py::arg("spelling"));
  // A request error becomes insol.RequestError(field, reason): the field's C++ name and the reason
  // with its marks, which the package writes in Python's spelling.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const insol::Interrupted&) {
      // Stopped at Python's request: its exception (KeyboardInterrupt) is already set.
      if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_KeyboardInterrupt, "interrupted");
    } catch (const insol::RequestError& refused) {
      if (!requestErrorClass) throw;
      const py::object raised =
          requestErrorClass(insol::fieldName(refused.field()), refused.reason());
      PyErr_SetObject(requestErrorClass.ptr(), raised.ptr());
    }
  });
}

void defineConstants(py::module_& module) {
  module.attr("version") = insol::versionString;
  module.attr("default_solar_constant") = insol::defaultSolarConstant;
  module.attr("default_threshold") = insol::defaultThreshold;
  module.attr("series_first_kyr") = insol::seriesFirstKyr;
  module.attr("series_last_kyr") = insol::seriesLastKyr;
  module.attr("year_length_days") = insol::yearLengthDays;
  module.attr("maximum_threads") = insol::maximumThreads;
  module.attr("maximum_axis_values") = insol::maximumAxisValues;
}

}  // namespace

PYBIND11_MODULE(_insol, module) {
  module.doc() = "The compiled core of insol; use the functions of the package insol.";
  defineErrors(module);
  defineSources(module);
  defineComputations(module);
  defineConstants(module);
}
