/*
 * Runs the steps in a fixed order: both files are opened before the tables are loaded or a
 * question is asked, so a refused open ends the run before the user has answered anything.
 */
#include "run/program.hpp"

#include "astro/coefficient_file.hpp"
#include "common/constants.hpp"
#include "run/dialogue.hpp"
#include "run/time_steps.hpp"

namespace insol {
namespace {

// The tables of INSOL.IN (unit 8); a faulty file is reported as the program reports it.
CoefficientTables loadTables(LineSource& file) {
  try {
    return loadCoefficientTables(file);
  } catch (const CoefficientFileError& error) {
    // A fault other than an illegal character is reported as reading past the end of the file.
    throw IoFailure(Statement::read, Unit::coefficientFile,
                    error.fault() == CoefficientFault::illegalCharacter
                        ? ProgramFailure::illegalCharacter
                        : ProgramFailure::endOfFile);
  }
}

}  // namespace

void runInsol(RunUnits& units) {
  writeLines(units.consoleOutput, bannerLines);
  units.openCoefficientFile();
  units.openResultsFile();
  const CoefficientTables tables = loadTables(*units.coefficientFile);
  const RunAnswers answers = askRunAnswers(units.consoleOutput, units.consoleInput);
  const double solarConstantOverPi = defaultSolarConstant / pi;
  runTimeSteps(answers, tables, solarConstantOverPi, units.consoleOutput, units.consoleInput,
               *units.resultsFile);
  units.resultsFile->close();
  try {
    units.consoleOutput.flush(Statement::close);
  } catch (IoFailure& failure) {
    // Caught by reference, so the bare throw passes on this same object with the mark set.
    failure.atFinalClose = true;
    throw;
  }
}

}  // namespace insol
