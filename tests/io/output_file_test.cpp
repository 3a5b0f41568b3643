#include "io/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/sandbox.hpp"

namespace insol::io {
namespace {

using testing::Sandbox;

std::string in(const Sandbox& sandbox, const std::string& name) {
  return (sandbox.work() / name).string();
}

mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(0, ::lstat(path.c_str(), &status)) << path;
  return status.st_mode;
}

void writeWhole(const std::string& path, const std::string& text, OutputKind kind) {
  OutputFile file(path, kind);
  file.write(text);
  file.commit();
}

// Anything but a regular file (a device, a FIFO, a link to one of the process's descriptors) is
// written directly and stays what it is; each of these showed the fault (an ordinary file holding
// the output in its place).
TEST(OutputFile, ADeviceFifoOrDescriptorIsWrittenDirectlyNeverReplaced) {
  Sandbox sandbox;
  const std::string null = sandbox.makeDevice("nd", 1, 3);
  if (!null.empty()) {
    writeWhole(null, "discarded\n", OutputKind::stream);
    EXPECT_TRUE(S_ISCHR(modeOf(null)));
  }

  // A FIFO with a reader waiting receives the text.
  const std::string fifo = sandbox.makeFifo("ff");
  std::string received;
  std::thread reader([&] { received = Sandbox::readPath(fifo); });
  writeWhole(fifo, "through the fifo\n", OutputKind::stream);
  reader.join();
  EXPECT_EQ("through the fifo\n", received);
  EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

  // A link to a descriptor of the process (here the write end of a pipe).
  int ends[2];
  ASSERT_EQ(0, ::pipe(ends));
  const std::string link = in(sandbox, "so");
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
  writeWhole(link, "through the descriptor\n", OutputKind::stream);
  ::close(ends[1]);
  char text[64] = {};
  EXPECT_EQ(23, ::read(ends[0], text, sizeof text));
  ::close(ends[0]);
  EXPECT_EQ("through the descriptor\n", std::string(text));
  EXPECT_TRUE(S_ISLNK(modeOf(link)));

  // Nothing else appeared beside them.
  std::vector<std::string> expected{"ff", "so"};
  if (!null.empty()) expected.insert(expected.begin() + 1, "nd");
  EXPECT_EQ(expected, sandbox.names());
}

// A file written by a library that opens it by name must be a regular file or a new name.
TEST(OutputFile, ANamedOutputTakesOnlyARegularFileOrANewName) {
  Sandbox sandbox;
  sandbox.writeFile("old.nc", "old");
  const std::string fifo = sandbox.makeFifo("ff");
  std::filesystem::create_symlink(in(sandbox, "missing"), in(sandbox, "dangling"));
  EXPECT_FALSE(outputRefusal(in(sandbox, "new.nc"), OutputKind::named));
  EXPECT_FALSE(outputRefusal(in(sandbox, "old.nc"), OutputKind::named));
  EXPECT_TRUE(outputRefusal(fifo, OutputKind::named));
  EXPECT_FALSE(outputRefusal(fifo, OutputKind::stream));
  for (const OutputKind kind : {OutputKind::stream, OutputKind::named}) {
    EXPECT_EQ("is a folder", outputRefusal(sandbox.work().string(), kind));
    EXPECT_EQ("is a folder", outputRefusal(in(sandbox, "x/"), kind));
    EXPECT_TRUE(outputRefusal(in(sandbox, "dangling"), kind));
    EXPECT_EQ("expected a file name", outputRefusal("", kind));
  }
  EXPECT_THROW(OutputFile(fifo, OutputKind::named), OutputError);
}

// A named output is written by the NetCDF library inside a private folder of its own, which goes
// once the file is in place; the library's reopening of its temporary file by name with
// O_CREAT|O_TRUNC showed the fault.
TEST(OutputFile, ANamedOutputIsWrittenInAPrivateFolder) {
  Sandbox sandbox;
  const std::string target = in(sandbox, "grid.nc");
  OutputFile file(target, OutputKind::named);
  const std::filesystem::path library = file.libraryPath();
  EXPECT_EQ(sandbox.work(), library.parent_path().parent_path());
  EXPECT_EQ(0700u, modeOf(library.parent_path().string()) & 0777);
  std::ofstream(library) << "written by the library";
  file.commit();
  EXPECT_EQ("written by the library", Sandbox::readPath(target));
  EXPECT_EQ(std::vector<std::string>{"grid.nc"}, sandbox.names());
}

// A new file follows the umask and a replaced one keeps its mode; a umask of 027 showed the fault
// (0644 forced).
TEST(OutputFile, ANewFileFollowsTheUmaskAndAReplacedOneKeepsItsMode) {
  Sandbox sandbox;
  const mode_t saved = ::umask(027);
  writeWhole(in(sandbox, "new.csv"), "new\n", OutputKind::stream);
  OutputFile named(in(sandbox, "new.nc"), OutputKind::named);
  ::close(::open(named.libraryPath().c_str(), O_WRONLY | O_CREAT, 0666));
  named.commit();
  ::umask(saved);
  EXPECT_EQ(0640u, modeOf(in(sandbox, "new.csv")) & 07777);
  EXPECT_EQ(0640u, modeOf(in(sandbox, "new.nc")) & 07777);

  // A replaced file keeps its mode, but for setuid and setgid: new contents under someone's
  // privileges are not what that bit was set for.
  const struct {
    mode_t before, after;
  } modes[] = {{0604, 0604}, {0755, 0755}, {04755, 0755}, {02750, 0750}, {06711, 0711}};
  for (const auto& mode : modes) {
    for (const OutputKind kind : {OutputKind::stream, OutputKind::named}) {
      const std::string path = in(sandbox, "kept");
      sandbox.writeFile("kept", "old");
      ASSERT_EQ(0, ::chmod(path.c_str(), mode.before));
      OutputFile file(path, kind);
      if (kind == OutputKind::stream) {
        file.write("new");
      } else {
        std::ofstream(file.libraryPath()) << "new";
      }
      file.commit();
      EXPECT_EQ("new", sandbox.readFile("kept"));
      EXPECT_EQ(mode.after, modeOf(path) & 07777) << std::oct << mode.before;
    }
  }
}

// The free space is that of the file a symbolic link leads to, not that of the folder holding the
// link; a link to /proc/version showed the fault.
TEST(OutputFile, TheFreeSpaceIsThatOfTheFileALinkLeadsTo) {
  Sandbox sandbox;
  // /proc/version, a regular file on a file system that has no space for anyone.
  std::filesystem::create_symlink("/proc/version", sandbox.work() / "link");
  ASSERT_TRUE(availableBytes(in(sandbox, "new")).has_value());
  EXPECT_GT(*availableBytes(in(sandbox, "new")), 0.0);
  EXPECT_EQ(availableBytes(in(sandbox, "link")), std::optional<double>(0.0));
}

// A valid 254-character output name is written, its temporary name within NAME_MAX; such a name
// showed the fault (refused, its temporary name past NAME_MAX).
TEST(OutputFile, ALongNameStillFitsItsTemporaryName) {
  Sandbox sandbox;
  const std::string name = std::string(250, 'a') + ".csv";
  writeWhole(in(sandbox, name), "long\n", OutputKind::stream);
  EXPECT_EQ("long\n", sandbox.readFile(name));
  OutputFile named(in(sandbox, name), OutputKind::named);
  EXPECT_NE(std::string::npos, named.libraryPath().find(name));
}

// Until commit the old file is intact; an output given up leaves nothing behind.
TEST(OutputFile, AnUncommittedOutputLeavesTheOldFileAndNothingElse) {
  Sandbox sandbox;
  sandbox.writeFile("data.csv", "old\n");
  {
    OutputFile file(in(sandbox, "data.csv"), OutputKind::stream);
    file.write("half of the new");
    EXPECT_EQ("old\n", sandbox.readFile("data.csv"));
    EXPECT_EQ(2u, sandbox.names().size()) << "the temporary file beside it";
  }
  EXPECT_EQ("old\n", sandbox.readFile("data.csv"));
  EXPECT_EQ(std::vector<std::string>{"data.csv"}, sandbox.names());
  {
    OutputFile named(in(sandbox, "grid.nc"), OutputKind::named);
    std::ofstream(named.libraryPath()) << "partial";
  }
  EXPECT_EQ(std::vector<std::string>{"data.csv"}, sandbox.names());
  EXPECT_THROW(OutputFile(in(sandbox, "no/such/x.csv"), OutputKind::stream), OutputError);
}

// A link to a regular file stays a link; the file it leads to is replaced.
TEST(OutputFile, ALinkToARegularFileIsKept) {
  Sandbox sandbox;
  sandbox.writeFile("target.csv", "old\n");
  std::filesystem::create_symlink("target.csv", sandbox.work() / "link.csv");
  writeWhole(in(sandbox, "link.csv"), "new\n", OutputKind::stream);
  EXPECT_TRUE(S_ISLNK(modeOf(in(sandbox, "link.csv"))));
  EXPECT_EQ("new\n", sandbox.readFile("target.csv"));
}

TEST(OutputFile, SamePathSeesThroughNamesAndLinks) {
  Sandbox sandbox;
  sandbox.writeFile("a", "a");
  std::filesystem::create_symlink("a", sandbox.work() / "link");
  std::filesystem::create_hard_link(sandbox.work() / "a", sandbox.work() / "hard");
  const std::string work = sandbox.work().string();
  EXPECT_TRUE(samePath(work + "/a", work + "/./a"));
  EXPECT_TRUE(samePath(work + "/a", work + "/link"));
  EXPECT_TRUE(samePath(work + "/a", work + "/hard"));
  EXPECT_TRUE(samePath(work + "/new", work + "/../work/new")) << "names that do not exist yet";
  EXPECT_FALSE(samePath(work + "/a", work + "/b"));
  EXPECT_FALSE(samePath(work + "/new", work + "/other"));
}

}  // namespace
}  // namespace insol::io
