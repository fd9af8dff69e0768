// line_writer_test.cpp: writing line text files, and the pending I/O error.
#include "core/io/line_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/io/line_reader.h"
#include "test_support/test_files.h"

namespace velmora {
namespace {

// The status of every reader and writer of these tests.
IoStatus status;

TEST(LineWriter, CreateEmptiesButRefusesAFileBeingRead) {
  const TempDir dir;
  const std::string path = (dir.path() / "new.pgn").string();
  WriteBytes(path, "old text\r\n");

  LineReader reader(status);
  reader.Open(path);
  // The shared status keeps an error until it is taken, so each check here takes it and leaves
  // none pending for later tests.
  ASSERT_EQ(0, status.TakeIoError());
  LineWriter refused(status);
  refused.Create(path);
  EXPECT_NE(0, status.TakeIoError());
  EXPECT_FALSE(refused.IsOpen());
  // A refused Create leaves the file's bytes as they were. Only after the reader closes does
  // Create succeed, and then it empties the file.
  EXPECT_EQ("old text\r\n", ReadBytes(path));
  reader.Close();

  LineWriter writer(status);
  writer.Create(path);
  ASSERT_EQ(0, status.TakeIoError());
  EXPECT_EQ("", ReadBytes(path));
  writer.Close();
}

TEST(LineWriter, CreateRefusesReadOnlyFileAndMissingDirectory) {
  const TempDir dir;
  const std::string readOnly = (dir.path() / "ro.pgn").string();
  WriteBytes(readOnly, "keep\r\n");
  std::filesystem::permissions(
      readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  LineWriter writer(status);
  writer.Create(readOnly);
  EXPECT_NE(0, status.TakeIoError());
  EXPECT_EQ("keep\r\n", ReadBytes(readOnly));

  writer.Create((dir.path() / "no" / "new.pgn").string());
  EXPECT_NE(0, status.TakeIoError());
  EXPECT_FALSE(writer.IsOpen());
}

TEST(LineWriter, WriteIntegerIsPlainDecimal) {
  const struct {
    std::int64_t value;
    std::string want;
  } cases[] = {
      {0, "0"},
      {1000, "1000"},
      {-5, "-5"},
      {2147483647, "2147483647"},
      {-2147483648LL, "-2147483648"},
      {INT64_MIN, "-9223372036854775808"},
  };
  const TempDir dir;
  const std::string path = (dir.path() / "out").string();
  for (const auto& c : cases) {
    LineWriter writer(status);
    // Each case creates the same path again, so ReadBytes sees only this value. Worked example for
    // INT64_MIN: rest starts at the value itself, -8 % 10 gives -8, and '0' - (-8) writes '8'
    // without ever negating.
    writer.Create(path);
    writer.WriteInteger(c.value);
    writer.Close();
    EXPECT_EQ(c.want, ReadBytes(path));
  }
}

TEST(LineWriter, FullDiskShowsAtHandOverAndClose) {
  LineWriter writer(status);
  writer.Create("/dev/full");
  ASSERT_EQ(0, status.TakeIoError());
  // On a character device, EndLine hands over each line at once, so the failed write shows right
  // after WriteLine.
  EXPECT_TRUE(writer.HandsOverEachLine());  // a character device
  writer.WriteLine("x");
  EXPECT_EQ(28, status.TakeIoError());
  // HandOver cleared the buffer before its failed write, so Close finds nothing to hand over and
  // closes without a new error.
  writer.Close();
  EXPECT_EQ(0, status.TakeIoError());  // nothing left to hand over
}

TEST(IoStatus, TakeClearsAndSuccessKeepsIt) {
  status.RecordIoError(5);
  status.RecordIoError(28);  // the later failure replaces the earlier
  EXPECT_EQ(28, status.PendingIoError());
  const TempDir dir;
  LineWriter writer(status);
  // A successful Create and Close record nothing, so the pending 28 survives until it is taken.
  writer.Create((dir.path() / "ok").string());
  writer.Close();
  EXPECT_EQ(28, status.TakeIoError());
  EXPECT_EQ(0, status.TakeIoError());
}

}  // namespace
}  // namespace velmora
