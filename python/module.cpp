// The compiled part of the Python module insol: the library's point computations and grids over
// numpy arrays, the GIL released while they run. The package's Python code broadcasts the
// arguments as numpy does and shapes the results; every value is the library's, to the bit, and
// every rule is the library's: a RequestError reaches Python as insol.RequestError, in Python's
// spelling.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "insol/insol.hpp"

namespace py = pybind11;

namespace pybind11::detail {

// The library's objects that Python holds. One that Python made without a constructor
// (cls.__new__(cls)) holds no value: refused with TypeError, where pybind11's own caster would
// hand uninitialised memory to the library. Unpickling, which constructs the value in place, is
// unaffected.
template <typename T>
struct constructed_caster : type_caster_base<T> {
  bool load(handle source, bool convert) {
    const type_info* registered = get_type_info(typeid(T));
    if (registered != nullptr && PyObject_TypeCheck(source.ptr(), registered->type) != 0 &&
        !reinterpret_cast<instance*>(source.ptr())
             ->get_value_and_holder(registered)
             .holder_constructed()) {
      throw type_error(std::string(registered->type->tp_name) +
                       " was made without a constructor and holds nothing: "
                       "insol.load_coefficients and insol.load_orbit_table make them");
    }
    return type_caster_base<T>::load(source, convert);
  }
};

template <>
struct type_caster<insol::CoefficientTables> : constructed_caster<insol::CoefficientTables> {};
template <>
struct type_caster<insol::OrbitSource> : constructed_caster<insol::OrbitSource> {};

}  // namespace pybind11::detail

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The Python class of request errors (insol.RequestError), given by the package when it loads.
py::object requestErrorClass;

// The monitor of a long computation, called by the calling thread without the GIL: whether Python
// has a signal to raise (Ctrl-C), whose exception, KeyboardInterrupt, is then set and raised once
// the library has stopped and thrown Interrupted; and, when asked, the share done told to
// `progress` (whose exception stops the work in the same way).
std::function<bool(double)> pythonMonitor(const py::object& progress) {
  // Capturing `progress` by value takes a Python reference, so this function must be made, copied
  // and destroyed with the GIL held. Both callers do so: they build the monitor before they
  // release the GIL, and it dies after they have it again.
  return [progress](double done) {
    // The callers have released the GIL around the computation, and nothing below may touch Python
    // without it. The guard gives it up again on each return.
    py::gil_scoped_acquire held;
    // A nonzero result means that a signal handler has raised. The exception is left set on this
    // thread, where the exception translator in defineErrors finds it once Interrupted arrives.
    if (PyErr_CheckSignals() != 0) return true;
    // Signals are looked at first, so Ctrl-C works even when no progress function was given.
    if (progress.is_none()) return false;
    try {
      progress(done);
    } catch (py::error_already_set& failure) {
      // Puts the caught exception back as Python's current error instead of letting it fly as a
      // C++ exception through the library's code. Returning true then asks the library to stop.
      failure.restore();
      return true;
    }
    return false;
  };
}

// The computing threads of a Python int of any size (one beyond 64 bits is refused as any other
// count out of range, naming it as given).
unsigned threadCount(const py::int_& threads) {
  int overflow = 0;
  const long long count = PyLong_AsLongLongAndOverflow(threads.ptr(), &overflow);
  if (overflow != 0)
    insol::refuseThreadCount(std::string(py::str(static_cast<const py::handle&>(threads))));
  if (count == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  return insol::computingThreads(count);
}

// Looks the name up in the library's own list, compared exactly, and raises ValueError in Python
// if there is none. The reference returned points into that list, so the list must outlive its use
// in points().
const insol::PointQuantityInfo& pointQuantityNamed(const std::string& name) {
  for (const insol::PointQuantityInfo& info : insol::pointQuantities()) {
    if (name == info.name) return info;
  }
  throw py::value_error("no point quantity called '" + name + "'");
}

// The value that a name of one of the library's vocabularies stands for; RequestError (`field`)
// naming the choices, in Python's spelling of strings, for any other name.
// `what` names the choices where the field does not ("the interpolation ").
template <typename Value>
Value named(const std::optional<Value>& value, insol::RequestField field,
            const std::vector<std::string_view>& names, const std::string& name,
            const char* what = "") {
  if (!value) {
    throw insol::RequestError(field, std::string("expected ") + what +
                                         insol::choicesText(names, "'") + ", got '" + name + "'");
  }
  return *value;
}

insol::CalendarKind calendarKindNamed(const std::string& name) {
  return named(insol::calendarNamed(name), insol::RequestField::calendar, insol::calendarNames(),
               name);
}

// Float64 arrays as numpy holds them, their strides kept: broadcast views are read in place.
using AnyDoubles = py::array_t<double>;

// The quantity `name` at the points of `shape`: each input an array of that shape (a broadcast
// view, its strides as numpy gives them), one array per output of that shape (and the output's
// width, last), written in place by the computing threads.
py::list points(const std::string& name, const insol::OrbitSource& source,
                const std::vector<std::size_t>& shape, const std::vector<AnyDoubles>& inputs,
                double solarConstant, bool allowOutsideRange, bool fast, const py::int_& threads,
                const std::string& calendar, const py::object& progress) {
  const insol::PointQuantityInfo& info = pointQuantityNamed(name);
  std::vector<insol::StridedInput> in;
  for (const AnyDoubles& input : inputs) {
    if (static_cast<std::size_t>(input.ndim()) != shape.size()) {
      throw py::value_error("the inputs of a point quantity have the points' shape");
    }
    insol::StridedInput strided;
    strided.data = input.data();
    for (std::size_t d = 0; d < shape.size(); ++d) {
      const auto axis = static_cast<py::ssize_t>(d);
      if (static_cast<std::size_t>(input.shape(axis)) != shape[d]) {
        throw py::value_error("the inputs of a point quantity have the points' shape");
      }
      if (input.strides(axis) % static_cast<py::ssize_t>(sizeof(double)) != 0) {
        throw py::value_error("the inputs of a point quantity step by whole values");
      }
      strided.strides.push_back(input.strides(axis) / static_cast<py::ssize_t>(sizeof(double)));
    }
    in.push_back(std::move(strided));
  }
  std::vector<py::ssize_t> outputShape(shape.begin(), shape.end());
  if (info.width > 1) outputShape.push_back(static_cast<py::ssize_t>(info.width));
  py::list results;
  std::vector<insol::StridedOutput> out;
  for (std::size_t k = 0; k < info.outputs.size(); ++k) {
    Doubles output(outputShape);
    insol::StridedOutput strided;
    strided.data = output.mutable_data();
    for (py::ssize_t axis = 0; axis < static_cast<py::ssize_t>(shape.size()); ++axis)
      strided.strides.push_back(output.strides(axis) / static_cast<py::ssize_t>(sizeof(double)));
    out.push_back(std::move(strided));
    results.append(output);
  }
  insol::PointOptions options;
  options.orbit = source;
  options.solarConstant = solarConstant;
  options.allowOutsideRange = allowOutsideRange;
  options.fast = fast;
  options.threads = threadCount(threads);
  options.calendar.kind = calendarKindNamed(calendar);
  options.monitor = pythonMonitor(progress);
  {
    py::gil_scoped_release released;
    insol::computePoints(info.quantity, options, shape, in, out);
  }
  return results;
}

// An attribute holds a string or a double, and std::get throws for anything else, so a further
// alternative in the library's variant needs a branch here.
py::object attributeValue(const insol::Attribute& attribute) {
  if (const auto* text = std::get_if<std::string>(&attribute.value)) {
    // Texts from files (a table's comment) may hold any bytes.
    return py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(text->data(), static_cast<py::ssize_t>(text->size()), "replace"));
  }
  return py::float_(std::get<double>(attribute.value));
}

// A Python dict keeps the order of insertion, so the attributes come out in the library's order.
// If a name came twice, the later value would replace the earlier one.
py::dict attributes(const std::vector<insol::Attribute>& list) {
  py::dict result;
  for (const insol::Attribute& attribute : list)
    result[py::str(attribute.name)] = attributeValue(attribute);
  return result;
}

// Which of a grid's values are computed: all of them; all but its fields over time and latitude
// (what a lazy grid holds at once: the fields are then None); or only those known from the
// request (none of the grid's computations run, and the orbital elements are None too).
enum class GridValues { all, allButFields, known };

GridValues gridValuesNamed(const std::string& name) {
  if (name == "all") return GridValues::all;
  if (name == "all but fields") return GridValues::allButFields;
  if (name == "known") return GridValues::known;
  throw py::value_error("no grid values called '" + name + "'");
}

// The arrays of the bulk values that a grid's computation fills, and where it places them.
struct BulkValues {
  std::vector<Doubles> arrays;
  std::vector<insol::ValueTarget> targets;
};

// The arrays of the bulk variables of `layout` that `which` asks for, in the layout's order.
BulkValues bulkValues(const insol::GridLayout& layout, GridValues which) {
  BulkValues bulk;
  for (const insol::Variable& variable : layout.variables) {
    if (!variable.bulk) continue;
    const bool field = variable.source == insol::ValueSource::field;
    if (which == GridValues::known || (field && which == GridValues::allButFields)) continue;
    std::size_t size = 1;
    for (const std::string& dimension : variable.dimensions)
      size *= layout.length(dimension);
    bulk.arrays.emplace_back(static_cast<py::ssize_t>(size));
    bulk.targets.push_back({&variable, bulk.arrays.back().mutable_data()});
  }
  return bulk;
}

// Computes the grid's values into `targets`, the GIL released, unless only the known values
// are asked for; the orbital elements of each epoch (none then).
std::vector<insol::OrbitalElements> computeBulk(const insol::Grid& grid,
                                                const insol::GridLayout& layout,
                                                const std::vector<insol::ValueTarget>& targets,
                                                unsigned threads, GridValues which,
                                                const py::object& progress) {
  std::vector<insol::OrbitalElements> orbits;
  if (which != GridValues::known) orbits.resize(grid.epochs());
  const std::function<bool(double)> monitor = pythonMonitor(progress);
  if (which != GridValues::known) {
    // The values are placed by the computing threads, so that the copies, and the first touch
    // of the result's pages, are spread over them too.
    py::gil_scoped_release released;
    insol::computeGridValues(
        grid, layout, targets, threads,
        [&](const insol::GridPiece& piece) {
          if (piece.firstOfEpoch) orbits[piece.epochIndex] = piece.orbit;
        },
        monitor);
  }
  return orbits;
}

// The orbital element `index` of a variable of elements: the eccentricity, the perihelion's
// longitude, the precession parameter or the obliquity.
double elementOf(const insol::OrbitalElements& orbit, std::size_t index) {
  double (insol::OrbitalElements::*const elements[])() const noexcept = {
      &insol::OrbitalElements::eccentricity, &insol::OrbitalElements::perihelionLongitude,
      &insol::OrbitalElements::precessionParameter, &insol::OrbitalElements::obliquity};
  return (orbit.*elements[index])();
}

// Values as a flat numpy array of the variable's type.
py::object numpyArray(const insol::Variable& variable, const std::vector<double>& values) {
  if (variable.type == insol::ValueType::int32) {
    std::vector<std::int32_t> integers(values.begin(), values.end());
    return py::array_t<std::int32_t>(static_cast<py::ssize_t>(integers.size()), integers.data());
  }
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// The values of a variable that is not bulk: fixed, epoch by epoch, or the orbital elements of
// each epoch repeated over its time steps (None where only the known values are asked for).
py::object otherValues(const insol::Grid& grid, const insol::Variable& variable,
                       const std::vector<insol::OrbitalElements>& orbits, GridValues which) {
  std::vector<double> values;
  std::vector<double> epochValues;
  switch (variable.source) {
    case insol::ValueSource::fixed:
      values = variable.values;
      break;
    case insol::ValueSource::perEpoch:
      for (std::size_t e = 0; e < grid.epochs(); ++e) {
        insol::epochValues(grid, variable, e, epochValues);
        values.insert(values.end(), epochValues.begin(), epochValues.end());
      }
      break;
    case insol::ValueSource::element:
      if (which == GridValues::known) return py::none();
      for (std::size_t e = 0; e < orbits.size(); ++e)
        values.insert(values.end(), grid.timeSteps(e), elementOf(orbits[e], variable.index));
      break;
    case insol::ValueSource::field:
    case insol::ValueSource::columnValue:
      break;
  }
  return numpyArray(variable, values);
}

// The values of a grid's variables in the layout's order, as numpy arrays in C order: the bulk
// ones that `which` asks for computed (the others None), and the values known epoch by epoch.
std::vector<py::object> computeValues(const insol::Grid& grid, const insol::GridLayout& layout,
                                      unsigned threads, GridValues which,
                                      const py::object& progress) {
  const BulkValues bulk = bulkValues(layout, which);
  const std::vector<insol::OrbitalElements> orbits =
      computeBulk(grid, layout, bulk.targets, threads, which, progress);
  std::vector<py::object> results;
  std::size_t next = 0;
  for (const insol::Variable& variable : layout.variables) {
    if (variable.source != insol::ValueSource::field &&
        variable.source != insol::ValueSource::columnValue) {
      results.push_back(otherValues(grid, variable, orbits, which));
    } else if (next < bulk.targets.size() && bulk.targets[next].variable == &variable) {
      results.push_back(bulk.arrays[next++]);
    } else {
      results.push_back(py::none());
    }
  }
  return results;
}

// The layout and the values of a grid: {"dimensions": [(name, length)], "variables": [(name,
// dimensions, attributes, values)], "attributes": {...}}, values as flat arrays in C order.
// The bytes of the values of `layout` that `which` computes.
double valueBytes(const insol::GridLayout& layout, GridValues which) {
  double bytes = 0.0;
  for (const insol::Variable& variable : layout.variables) {
    const bool field = variable.bulk && variable.source == insol::ValueSource::field;
    if ((field && which != GridValues::all) || (variable.bulk && which == GridValues::known)) {
      continue;  // not computed
    }
    double values = 1.0;
    for (const std::string& dimension : variable.dimensions)
      values *= static_cast<double>(layout.length(dimension));
    bytes += values * (variable.type == insol::ValueType::int32 ? 4.0 : 8.0);
  }
  return bytes;
}

py::dict grid(const insol::Request& request, unsigned threads, const insol::LayoutOptions& options,
              GridValues which, const py::object& checkMemory, const py::object& progress) {
  const insol::Grid grid(request);
  const insol::GridLayout layout = insol::gridLayout(grid, options);
  checkMemory(valueBytes(layout, which));  // raises MemoryError, before anything is allocated
  const std::vector<py::object> values = computeValues(grid, layout, threads, which, progress);
  py::list variables;
  for (std::size_t v = 0; v < layout.variables.size(); ++v) {
    const insol::Variable& variable = layout.variables[v];
    variables.append(py::make_tuple(variable.name, variable.dimensions,
                                    attributes(variable.attributes), values[v]));
  }
  py::dict result;
  result["dimensions"] = layout.dimensions;
  result["variables"] = variables;
  result["attributes"] = attributes(layout.globals);
  return result;
}

// Returns literals, which need no owner. A `none` source breaks out of the switch to the last
// return.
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

// The interpolation of an orbit table by its name.
insol::Interpolation interpolationOf(const std::string& name) {
  return named(insol::interpolationNamed(name), insol::RequestField::orbit,
               insol::interpolationNames(), name, "the interpolation ");
}

// The state of the series, as it pickles (for dask's workers, say): each term's amplitude, rate
// and phase, as doubles, which pickle to the bit.
py::tuple tablesState(const insol::CoefficientTables& tables) {
  // A generic lambda, so that one body serves the three series even where their types differ.
  auto terms = [](const auto& series) {
    py::list list;
    for (const insol::SeriesTerm& term : series)
      list.append(py::make_tuple(term.amplitude, term.rate, term.phase));
    return list;
  };
  return py::make_tuple(terms(tables.eccentricityTerms), terms(tables.obliquityTerms),
                        terms(tables.precessionTerms));
}

// The inverse of tablesState: it expects the three lists in the same order, and the three numbers
// of each term too.
insol::CoefficientTables tablesFromState(const py::tuple& state) {
  insol::CoefficientTables tables;
  auto read = [&](auto& series, std::size_t index) {
    const py::list list = state[index].cast<py::list>();
    // The series are filled in place, not resized, so a list of another length cannot be read and
    // is refused. Python sees the exception as a ValueError.
    if (list.size() != series.size()) throw std::invalid_argument("not the state of the series");
    for (std::size_t i = 0; i < series.size(); ++i) {
      const auto term = list[i].cast<std::tuple<double, double, double>>();
      series[i] = {std::get<0>(term), std::get<1>(term), std::get<2>(term)};
    }
  };
  // Tested before the first read, which indexes the tuple.
  if (state.size() != 3) throw std::invalid_argument("not the state of the series");
  read(tables.eccentricityTerms, 0);
  read(tables.obliquityTerms, 1);
  read(tables.precessionTerms, 2);
  return tables;
}

// The state of a source: its kind and what it holds (the series, the table's rows and
// interpolation, or the fixed elements).
py::tuple sourceState(const insol::OrbitSource& source) {
  // Each accessor gives a null pointer when the source is of another kind, so the tests find the
  // one that applies. The first entry of the tuple is the word on which sourceFromState chooses
  // how to read the second.
  if (const insol::CoefficientTables* series = source.series()) {
    return py::make_tuple("series", tablesState(*series));
  }
  if (const insol::OrbitTable* table = source.table()) {
    py::list rows;
    for (const insol::OrbitTableRow& row : table->rows()) {
      py::list columns;
      for (const insol::ColumnSpan& span : row.columns)
        columns.append(py::make_tuple(span.first, span.last));
      // sourceFromState reads these by position, 0 to 5, so a change of order or a new entry must
      // be made in both functions.
      rows.append(py::make_tuple(row.epoch.kyr(), row.eccentricity, row.obliquity,
                                 row.perihelionLongitude, row.line, columns));
    }
    return py::make_tuple("table", py::make_tuple(rows, interpolationName(table->interpolation()),
                                                  table->name(), table->description()));
  }
  if (const insol::OrbitalElements* fixed = source.fixed()) {
    // Eccentricity, perihelion, obliquity: the order of the constructor of OrbitalElements, which
    // sourceFromState calls with the same three positions.
    return py::make_tuple(
        "fixed",
        py::make_tuple(fixed->eccentricity(), fixed->perihelionLongitude(), fixed->obliquity()));
  }
  return py::make_tuple("none", py::tuple());
}

insol::OrbitSource sourceFromState(const py::tuple& state) {
  const auto kind = state[0].cast<std::string>();
  const py::tuple payload = state[1].cast<py::tuple>();
  if (kind == "series") return insol::OrbitSource(tablesFromState(payload));
  if (kind == "fixed") {
    // (eccentricity, perihelion, obliquity), as sourceState writes them.
    return insol::OrbitSource(insol::OrbitalElements(
        insol::Eccentricity(payload[0].cast<double>()), insol::Obliquity(payload[2].cast<double>()),
        insol::PerihelionLongitude(payload[1].cast<double>())));
  }
  if (kind == "table") {
    std::vector<insol::OrbitTableRow> rows;
    for (const py::handle item : payload[0].cast<py::list>()) {
      const py::tuple row = item.cast<py::tuple>();
      insol::OrbitTableRow read;
      read.epoch = insol::Epoch::fromKyr(row[0].cast<double>());
      read.eccentricity = row[1].cast<double>();
      read.obliquity = row[2].cast<double>();
      read.perihelionLongitude = row[3].cast<double>();
      read.line = row[4].cast<std::size_t>();
      const py::list columns = row[5].cast<py::list>();
      for (std::size_t c = 0; c < read.columns.size() && c < columns.size(); ++c) {
        const auto span = columns[c].cast<std::pair<std::size_t, std::size_t>>();
        read.columns[c] = {span.first, span.second};
      }
      rows.push_back(read);
    }
    return insol::OrbitSource(
        insol::OrbitTable(std::move(rows), interpolationOf(payload[1].cast<std::string>()),
                          payload[2].cast<std::string>(), payload[3].cast<std::string>()));
  }
  return insol::OrbitSource();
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
      .def_property_readonly("coarse_step_warning",
                             [](const insol::OrbitSource& s) -> py::object {
                               if (s.table() == nullptr) return py::none();
                               const auto warning = s.table()->coarseStepWarning();
                               return warning ? py::object(py::str(*warning)) : py::none();
                             })
      .def_property_readonly("rows",
                             [](const insol::OrbitSource& s) {
                               return s.table() ? s.table()->rows().size() : std::size_t{0};
                             })
      .def_property_readonly(
          "description",
          [](const insol::OrbitSource& s) {
            return attributeValue({"", s.table() ? s.table()->description() : ""});
          })
      .def(py::pickle(&sourceState, &sourceFromState));
}

void defineSources(py::module_& module) {
  py::class_<insol::CoefficientTables>(module, "CoefficientTables",
                                       "The three series of a coefficient file.")
      .def(py::pickle(&tablesState, &tablesFromState));
  defineOrbitSource(module);
  module.def(
      "load_coefficients",
      [](const std::string& path) {
        std::string title;
        insol::CoefficientTables tables;
        {
          py::gil_scoped_release released;
          tables = insol::loadCoefficientFile(path, title);  // read once: a FIFO has one pass
        }
        return py::make_tuple(tables, attributeValue({"", title}));
      },
      py::arg("path"));
  module.def("find_coefficients", &insol::findCoefficientFile, py::arg("places"));
  module.def(
      "fixed_source",
      [](double eccentricity, double obliquity, double perihelion) {
        return insol::OrbitSource(insol::OrbitalElements(insol::Eccentricity(eccentricity),
                                                         insol::Obliquity(obliquity),
                                                         insol::PerihelionLongitude(perihelion)));
      },
      py::arg("eccentricity"), py::arg("obliquity"), py::arg("perihelion"));
  module.def(
      "series_source", [](const insol::CoefficientTables& t) { return insol::OrbitSource(t); },
      py::arg("tables"));
  module.def(
      "load_orbit_table",
      [](const std::string& path, const std::string& interpolation) {
        const insol::Interpolation chosen = interpolationOf(interpolation);
        py::gil_scoped_release released;
        return insol::OrbitSource(insol::loadOrbitTable(path, chosen));
      },
      py::arg("path"), py::arg("interpolation"));
}

// A list of whole numbers, each as the library takes a month, a day or a day of the year given
// as a number (RequestError `field` for 6.5).
std::int32_t whole(double value, insol::RequestField field) {
  return insol::wholeNumberOf(value, field);
}

// The enumerations of a request's fields, and the values of Intervals by name.
void defineRequestEnumerations(py::module_& module) {
  py::enum_<insol::Quantity>(module, "Quantity");
  py::enum_<insol::Intervals>(module, "Intervals")
      .value("none", insol::Intervals::none)
      .value("calendarMonths", insol::Intervals::calendarMonths)
      .value("celestialMonths", insol::Intervals::celestialMonths)
      .value("seasons", insol::Intervals::seasons)
      .value("between", insol::Intervals::between)
      .value("days", insol::Intervals::days);
  py::enum_<insol::TimeAxis>(module, "TimeAxis");
  py::enum_<insol::CalendarKind>(module, "CalendarKind");
}

// The vocabularies' lookups by name, as the library's tables read them.
void defineVocabularies(py::module_& module) {
  using insol::RequestField;
  module.def(
      "quantity_named",
      [](const std::string& name) {
        return named(insol::quantityNamed(name), RequestField::quantity, insol::quantityNames(),
                     name);
      },
      py::arg("name"));
  module.def(
      "months_named",
      [](const std::string& name) {
        return named(insol::monthsNamed(name), RequestField::intervals, insol::monthsNames(), name,
                     "months ");
      },
      py::arg("name"));
  module.def(
      "time_axis_named",
      [](const std::string& name) {
        return named(insol::timeAxisNamed(name), RequestField::timeAxis, insol::timeAxisNames(),
                     name);
      },
      py::arg("name"));
  module.def("calendar_named", &calendarKindNamed, py::arg("name"));
}

// The months of monthly_insolation by name, and the point quantity of each (the seasons too).
void defineMonthsQuantities(py::module_& module) {
  py::dict months;
  for (const std::string_view name : insol::monthsNames()) {
    const insol::PointQuantity quantity =
        *insol::monthsNamed(name) == insol::Intervals::calendarMonths
            ? insol::PointQuantity::calendarMonths
            : insol::PointQuantity::celestialMonths;
    months[py::str(std::string(name))] = insol::pointQuantityInfo(quantity).name;
  }
  months["seasons"] = insol::pointQuantityInfo(insol::PointQuantity::seasons).name;
  module.attr("months_quantities") = months;
}

using RequestClass = py::class_<insol::Request>;

// The request's axes: the epochs as kyr, the latitudes, the longitudes and the dates as pairs
// of whole numbers.
void defineRequestAxes(RequestClass& request) {
  using insol::Request;
  request
      .def_property(
          "epochs",
          [](const Request& r) {
            std::vector<double> kyr;
            for (const insol::Epoch epoch : r.epochs)
              kyr.push_back(epoch.kyr());
            return kyr;
          },
          [](Request& r, const std::vector<double>& kyr) {
            r.epochs.clear();
            for (const double k : kyr)
              r.epochs.push_back(insol::Epoch::fromKyr(k));
          })
      .def_readwrite("latitudes", &Request::latitudes)
      .def_readwrite("longitudes", &Request::longitudes)
      .def_property(
          "dates",
          [](const Request& r) {
            py::list dates;
            for (const insol::CalendarDate& date : r.dates)
              dates.append(py::make_tuple(date.month, date.day));
            return dates;
          },
          [](Request& r, const std::vector<std::pair<double, double>>& dates) {
            r.dates.clear();
            for (const auto& [month, day] : dates)
              r.dates.push_back({whole(month, insol::RequestField::dates),
                                 whole(day, insol::RequestField::dates)});
          });
}

// The request's intervals: their kind, the intervals of true longitude and the ranges of days as
// pairs of whole numbers.
void defineRequestIntervals(RequestClass& request) {
  using insol::Request;
  request.def_readwrite("intervals", &Request::intervals)
      .def_property(
          "between",
          [](const Request& r) {
            py::list intervals;
            for (const insol::LongitudeInterval& interval : r.between)
              intervals.append(py::make_tuple(interval.start, interval.end));
            return intervals;
          },
          [](Request& r, const std::vector<std::pair<double, double>>& intervals) {
            r.between.clear();
            for (const auto& [start, end] : intervals)
              r.between.push_back({start, end});
          })
      .def_property(
          "dayRanges",
          [](const Request& r) {
            py::list ranges;
            for (const insol::DayRange& range : r.dayRanges)
              ranges.append(py::make_tuple(range.first, range.last));
            return ranges;
          },
          [](Request& r, const std::vector<std::pair<double, double>>& ranges) {
            r.dayRanges.clear();
            for (const auto& [first, last] : ranges) {
              r.dayRanges.push_back({whole(first, insol::RequestField::dayRanges),
                                     whole(last, insol::RequestField::dayRanges)});
            }
          });
}

// The options of the quantities: the threshold, the times of day, the grid's longitudes, the
// zenith's cosine and the time axis.
void defineQuantityOptions(RequestClass& request) {
  using insol::Request;
  request.def_readwrite("threshold", &Request::threshold)
      .def_readwrite("solarTimes", &Request::solarTimes)
      .def_readwrite("hourAngles", &Request::hourAngles)
      .def_readwrite("utcHours", &Request::utcHours)
      .def_readwrite("gridLongitudes", &Request::gridLongitudes)
      .def_readwrite("cosZenith", &Request::cosZenith)
      .def_readwrite("timeAxis", &Request::timeAxis);
}

// The request's calendar: its kind, the equinox as (month, day, hour) and the first year.
void defineRequestCalendar(RequestClass& request) {
  using insol::Request;
  request
      .def_property(
          "calendarKind", [](const Request& r) { return r.calendar.kind; },
          [](Request& r, insol::CalendarKind kind) { r.calendar.kind = kind; })
      .def_property(
          "equinox",
          [](const Request& r) {
            return py::make_tuple(r.calendar.equinox.month, r.calendar.equinox.day,
                                  r.calendar.equinoxHour);
          },
          [](Request& r, const std::tuple<double, double, double>& equinox) {
            r.calendar.equinox = {whole(std::get<0>(equinox), insol::RequestField::equinox),
                                  whole(std::get<1>(equinox), insol::RequestField::equinox)};
            r.calendar.equinoxHour = std::get<2>(equinox);
          })
      .def_property(
          "firstYear", [](const Request& r) { return r.calendar.firstYear; },
          [](Request& r, std::int64_t year) { r.calendar.firstYear = year; });
}

// The computation's settings: the orbit, the solar constant and the opt-ins.
void defineRequestSettings(RequestClass& request) {
  using insol::Request;
  request.def_readwrite("orbit", &Request::orbit)
      .def_readwrite("solarConstant", &Request::solarConstant)
      .def_readwrite("allowOutsideRange", &Request::allowOutsideRange)
      .def_readwrite("fast", &Request::fast)
      .def_readwrite("wrapTrueLongitude", &Request::wrapTrueLongitude);
}

// insol::Request itself, for grid(): its fields under their C++ names (epochs as kyr; dates, the
// equinox and ranges of days as numbers that must be whole), its enumerations, and the
// vocabularies' names read by the library's tables. Grid checks the request as it does for
// every front end.
void defineRequest(py::module_& module) {
  defineRequestEnumerations(module);
  defineVocabularies(module);
  defineMonthsQuantities(module);
  RequestClass request(module, "Request");
  request.def(py::init<>()).def_readwrite("quantity", &insol::Request::quantity);
  defineRequestAxes(request);
  defineRequestIntervals(request);
  defineQuantityOptions(request);
  defineRequestCalendar(request);
  defineRequestSettings(request);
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
  py::dict results;  // the results' names, units and CF attributes, from the library's table
  for (const insol::ResultInfo& result : insol::resultInfos()) {
    results[py::str(result.name)] =
        py::make_tuple(result.units, result.longName, result.standardName);
  }
  module.attr("result_attributes") = results;
  module.def("fast_mode_path", &insol::fastModePath);
  // The library's one reader of dates and equinoxes written as text.
  module.def(
      "read_date",
      [](const std::string& text) {
        const insol::CalendarDate date = insol::readDateText(text, insol::RequestField::dates);
        return py::make_tuple(date.month, date.day);
      },
      py::arg("text"));
  module.def(
      "read_equinox",
      [](const std::string& text) {
        const auto [date, hours] = insol::readEquinoxText(text);
        return py::make_tuple(py::make_tuple(date.month, date.day), hours);
      },
      py::arg("text"));
  module.def("points", &points, py::arg("quantity"), py::arg("source"), py::arg("shape"),
             py::arg("inputs"), py::arg("solar_constant"), py::arg("allow_outside_range"),
             py::arg("fast"), py::arg("threads"), py::arg("calendar"), py::arg("progress"));
  module.def(
      "grid",
      [](const insol::Request& request, const py::int_& threads, const std::string& coefficientFile,
         const std::string& history, const std::string& references, const std::string& values,
         const py::object& checkMemory, const py::object& progress) {
        insol::LayoutOptions options;
        options.source = std::string("insol Python module ") + insol::versionString;
        options.history = history;
        options.references = references;
        options.coefficientFile = coefficientFile;
        return grid(request, threadCount(threads), options, gridValuesNamed(values), checkMemory,
                    progress);
      },
      py::arg("request"), py::arg("threads"), py::arg("coefficient_file"), py::arg("history"),
      py::arg("references"), py::arg("values"), py::arg("check_memory"), py::arg("progress"));
  defineRequest(module);
}

void defineErrors(py::module_& module) {
  // Pybind11 tries its translators from the last registered to the first, so the general error
  // comes first and the narrower ones after it; in the other order the general one could catch
  // them. The Python classes form the same tree, so `except Error` covers file errors too.
  const py::object error =
      py::register_exception<insol::Error>(module, "Error", PyExc_RuntimeError);
  py::register_exception<insol::FileError>(module, "FileError", error);
  py::register_exception<insol::CoefficientFileError>(module, "CoefficientFileError",
                                                      module.attr("FileError"));
  py::register_exception<insol::OrbitTableError>(module, "OrbitTableError",
                                                 module.attr("FileError"));
  // Until the package has called this, the translator below has no class to raise and passes
  // request errors on.
  module.def(
      "set_request_error_class", [](py::object type) { requestErrorClass = std::move(type); },
      py::arg("type"));
  module.def(
      "spelled_reason",
      [](const std::string& reason,
         const std::function<std::string(std::string, std::string)>& spell) {
        // Calls back into Python for each mark in the reason, with the GIL held throughout. The
        // value is copied to a string of its own because the Python function takes strings, not
        // views.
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
      // Without a class, rethrowing hands the error to the translators registered earlier.
      if (!requestErrorClass) throw;
      const py::object raised =
          requestErrorClass(insol::fieldName(refused.field()), refused.reason());
      // The instance is built first and set together with its class, so Python raises exactly this
      // object, with its field and reason.
      PyErr_SetObject(requestErrorClass.ptr(), raised.ptr());
    }
  });
}

// These are copies made at import: assigning to one in Python does not change what the library
// computes with.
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

// The name must match that of the extension file, since Python looks for an initialisation
// function named after it.
PYBIND11_MODULE(_insol, module) {
  module.doc() = "The compiled core of insol; use the functions of the package insol.";
  defineErrors(module);
  // The sources come before the computations so that OrbitSource is already known when points()
  // and grid() are defined, and their signatures in Python's help show its Python name.
  defineSources(module);
  defineComputations(module);
  defineConstants(module);
}
