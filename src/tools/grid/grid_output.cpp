#include "tools/grid/grid_output.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "insol/grid.hpp"
#include "io/descriptors.hpp"
#include "io/errors.hpp"
#include "io/fifo_wait_notice.hpp"
#include "io/output_file.hpp"
#include "tools/grid/csv_writer.hpp"
#include "tools/grid/grid_plot.hpp"
#include "tools/grid/netcdf_fields.hpp"
#include "tools/grid/piece_room.hpp"
#include "tools/grid/progress.hpp"

namespace insol::grid {
namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void writeStandardOutput(std::string_view text) {
  if (const int code = io::writeAll(STDOUT_FILENO, text.data(), text.size())) {
    throw OutputError("standard output", std::strerror(code));
  }
}

// Every output of one grid, fed piece by piece.
class Outputs {
 public:
  Outputs(const Grid& grid, const GridOutput& output)
      : grid_(grid),
        csv_(output.writesData() && output.format == OutputFormat::csv),
        netcdf_(output.writesData() && output.format == OutputFormat::netcdf) {
    if (!output.plot.empty()) {
      picture_.emplace(grid);
      const io::FifoWaitNotice waiting("insol-grid", output.plot,
                                       io::FifoWaitNotice::Awaited::reader);
      pictureFile_.emplace(output.plot, io::OutputKind::stream);
    }
    if (!output.path.empty() && output.writesData()) {
      const io::FifoWaitNotice waiting("insol-grid", output.path,
                                       io::FifoWaitNotice::Awaited::reader);
      file_.emplace(output.path, netcdf_ ? io::OutputKind::named : io::OutputKind::stream);
    }
    if (netcdf_) {
      layout_ = gridLayout(grid, output.layout);
      storage_ = output.storage;
      fieldStorage_ = fieldStorageOf(grid, output.storage);
      netcdfWriter_ = std::make_unique<NetcdfWriter>(grid, layout_, output.storage, output.path,
                                                     file_->libraryPath(),
                                                     fieldStorage_ != FieldStorage::library);
      for (const Variable& variable : layout_.variables) {
        if (variable.source != ValueSource::field) continue;
        fields_.push_back(&variable);
        std::vector<std::size_t> lengths;
        for (const std::string& dimension : variable.dimensions)
          lengths.push_back(layout_.length(dimension));
        fieldLengths_.push_back(lengths);
      }
    }
    if (csv_) emit(csvHeader(grid));
  }

  // Whether the fields are stored by the computing threads: the file then takes its other
  // variables first, from a grid of the first latitude alone (every value but the fields', at a
  // share of the work), and the fields as the pieces come.
  bool ownFields() const { return fieldStorage_ != FieldStorage::library; }

  // The variables other than the fields, from the pieces of the grid of the first latitude;
  // then the file is ready for the fields.
  void writeOtherVariables(const GridPiece& piece) { netcdfWriter_->write(piece); }
  void startFields(const std::string& path) {
    netcdfWriter_->close();
    fieldWriter_.emplace(grid_, fieldStorage_, storage_, file_->libraryPath(), fields_,
                         fieldLengths_, path,
                         fieldStorage_ == FieldStorage::raw && gathersBlocks(grid_));
  }

  // On a computing thread: the piece's text, or its fields compressed or written.
  void prepare(GridPiece& piece) const {
    if (fieldWriter_) {
      fieldWriter_->prepare(grid_, piece);
      // Compressed, the piece's values are let go unless the picture needs them: the pieces in
      // flight, some four for each thread, then hold only their chunks (52 MB at most on 15
      // threads for the year of days at every degree, instead of 66).
      if (fieldStorage_ == FieldStorage::chunks && !picture_) {
        for (std::vector<double>& values : piece.values)
          std::vector<double>().swap(values);
      }
      return;
    }
    if (!csv_) return;
    std::string& text = pieceRoom(piece).text;
    text.clear();
    appendCsvRows(grid_, piece, text);
  }

  // On the calling thread, in order.
  void consume(const GridPiece& piece) {
    if (csv_) {
      emit(pieceRoom(piece).text);
    } else if (fieldWriter_) {
      netcdfBytes_ += fieldWriter_->consume(piece);
      if (netcdfBytes_ >= (std::size_t{4} << 20)) {
        file_->startStoring();
        netcdfBytes_ = 0;
      }
    } else if (netcdfWriter_) {
      netcdfWriter_->write(piece);
      // Every 4 MB of numbers, the system starts storing what the library wrote.
      for (const std::vector<double>& values : piece.values)
        netcdfBytes_ += 8 * values.size();
      if (netcdfBytes_ >= (std::size_t{4} << 20)) {
        file_->startStoring();
        netcdfBytes_ = 0;
      }
    }
    if (picture_) picture_->add(piece);
  }

  void finish() {
    if (fieldWriter_) {
      fieldWriter_->close();
    } else if (netcdfWriter_) {
      netcdfWriter_->close();
    }
    // Both files stored before either replaces its old one: a failure leaves both as they were.
    if (picture_) pictureFile_->write(picture_->svg());
    io::commitTogether({file_ ? &*file_ : nullptr, picture_ ? &*pictureFile_ : nullptr});
  }

 private:
  // CSV text goes to the output file, or to standard output without one.
  void emit(std::string_view text) {
    if (file_) {
      file_->write(text);
    } else {
      writeStandardOutput(text);
    }
  }

  const Grid& grid_;
  bool csv_;
  bool netcdf_;
  std::optional<GridPlot> picture_;
  std::optional<io::OutputFile> pictureFile_;
  std::optional<io::OutputFile> file_;
  GridLayout layout_;  // the writer keeps pointers into it
  std::unique_ptr<NetcdfWriter> netcdfWriter_;
  NetcdfStorage storage_;
  FieldStorage fieldStorage_ = FieldStorage::library;
  std::vector<const Variable*> fields_;
  std::vector<std::vector<std::size_t>> fieldLengths_;
  std::optional<FieldWriter> fieldWriter_;
  std::size_t netcdfBytes_ = 0;
};

// The grid of the first latitude alone, whose pieces hold every value but the fields'.
Grid firstLatitude(const Grid& grid) {
  Request request = grid.request();
  request.latitudes.resize(1);
  return Grid(std::move(request));
}

}  // namespace

void checkOutput(const Grid& grid, const GridOutput& output) {
  const bool netcdf = output.format == OutputFormat::netcdf;
  if (netcdf && !netcdfAvailable()) {
    throw UsageError("--format netcdf", "this insol-grid was built without NetCDF (libnetcdf-dev)");
  }
  if (netcdf && output.path.empty() && output.plot.empty()) {
    throw UsageError("--output",
                     "expected a file name for NetCDF output (for example --output grid.nc)");
  }
  if (output.storage.float32 && !netcdf) {
    throw UsageError("--float32", "is a storage option of --format netcdf");
  }
  if (output.storage.deflate != 0 && !netcdf) {
    throw UsageError("--deflate", "is a storage option of --format netcdf");
  }
  if (grid.calendarAxis() && !netcdf) {
    throw UsageError("--time-axis", "calendar is a time axis of --format netcdf");
  }
  if (!grid.request().gridLongitudes.empty() && !netcdf) {
    throw UsageError("--grid-longitudes",
                     "a longitude-latitude field is a layout of --format netcdf");
  }
  if (netcdf) checkLayout(grid);
  checkPlot(grid, output.plot);
}

void writeGrid(const Grid& grid, const GridOutput& output) {
  Outputs outputs(grid, output);
  if (outputs.ownFields()) {
    computeGrid(
        firstLatitude(grid), output.threads, [](GridPiece&) {},
        [&](const GridPiece& piece) { outputs.writeOtherVariables(piece); });
    outputs.startFields(output.path);
  }
  Progress progress(grid.epochs(), grid.elements() ? 1 : grid.rows() * grid.columns());
  Clock::duration writing{};
  const Clock::time_point start = Clock::now();
  GridTiming timing;
  computeGrid(
      grid, output.threads, [&](GridPiece& piece) { outputs.prepare(piece); },
      [&](const GridPiece& piece) {
        const Clock::time_point before = Clock::now();
        outputs.consume(piece);
        writing += Clock::now() - before;
        progress.advance(piece.epochIndex, grid.elements() ? 1 : piece.rows * piece.columns);
      },
      &timing);
  const Clock::time_point before = Clock::now();
  outputs.finish();
  writing += Clock::now() - before;
  if (output.timing) {
    std::fprintf(stderr,
                 "insol-grid: %.3f s in all (wall clock); the last piece was computed after "
                 "%.3f s, by %u threads busy %.3f s in all; the main thread wrote for %.3f s and "
                 "waited %.3f s for pieces (computing and writing overlap)\n",
                 seconds(Clock::now() - start), timing.lastComputed, output.threads, timing.busy,
                 seconds(writing), timing.waiting);
  }
}

}  // namespace insol::grid
