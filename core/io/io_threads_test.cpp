// io_threads_test.cpp: the reads ahead and the writes behind: the same bytes
// in the same order as reads and writes made at once, and a failure that
// stops everything after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/io/line_writer.h"
#include "core/io/read_ahead.h"
#include "core/io/write_behind.h"
#include "core/platform/platform.h"
#include "test_support/test_files.h"

namespace velmora {
namespace {

TEST(ReadAhead, GivesTheFileInReadsOfItsSizeThenTheEndForGood) {
  const TempDir dir;
  const std::string path = (dir.path() / "in").string();
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  WriteBytes(path, bytes);
  for (const std::size_t readSize : {1, 7, 4096, 1 << 20}) {
    FileHandle file = kNoFile;
    ASSERT_EQ(0, platform::OpenForReading(path, file));
    std::string got;
    int reads = 0;
    {
      ReadAhead ahead(file, readSize, readSize + 4);
      for (;;) {
        const ReadAhead::Read read = ahead.Take();
        ASSERT_EQ(0, read.code);
        if (read.size == 0) break;
        EXPECT_LE(read.size, readSize);
        got.append(read.bytes, read.size);
        ahead.Give(read.bytes);
        ++reads;
      }
      const ReadAhead::Read again = ahead.Take();
      EXPECT_EQ(0u, again.size);
      EXPECT_EQ(0, again.code);
    }
    ASSERT_EQ(0, platform::CloseFile(file));
    EXPECT_EQ(bytes, got) << readSize;
    EXPECT_EQ((bytes.size() + readSize - 1) / readSize, static_cast<std::size_t>(reads));
  }
}

TEST(ReadAhead, AFailedReadIsTheEndWithItsError) {
  // A handle that is not open fails its first read.
  ReadAhead ahead(kNoFile, 16, 20);
  const ReadAhead::Read read = ahead.Take();
  EXPECT_EQ(0u, read.size);
  EXPECT_NE(0, read.code);
  EXPECT_EQ(read.code, ahead.Take().code);
}

TEST(ReadAhead, StopsWhileItsBuffersAreHeld) {
  const TempDir dir;
  const std::string path = (dir.path() / "in").string();
  WriteBytes(path, std::string(100000, 'x'));
  FileHandle file = kNoFile;
  ASSERT_EQ(0, platform::OpenForReading(path, file));
  {
    // Every buffer filled and none given back: the thread waits for one,
    // and must end all the same.
    ReadAhead ahead(file, 10, 10);
    EXPECT_EQ(10u, ahead.Take().size);
  }
  ASSERT_EQ(0, platform::CloseFile(file));
}

TEST(WriteBehind, CarriesOutWritesToSeveralFilesInOrder) {
  const TempDir dir;
  FileHandle a = kNoFile;
  FileHandle b = kNoFile;
  ASSERT_EQ(0, platform::CreateForWriting((dir.path() / "a").string(), a));
  ASSERT_EQ(0, platform::CreateForWriting((dir.path() / "b").string(), b));
  std::vector<std::string> texts;
  for (int i = 0; i < 200; ++i) texts.push_back(std::to_string(i) + ",");
  std::string wantA;
  std::string wantB;
  {
    WriteBehind behind;
    WriteBehind::Ticket last = 0;
    for (int i = 0; i < 200; ++i) {
      // More writes than the queue holds: Hand waits for room.
      const std::string& text = texts[static_cast<std::size_t>(i)];
      const WriteBehind::Ticket ticket = behind.Hand(i % 3 == 0 ? b : a, text.data(), text.size());
      EXPECT_EQ(last + 1, ticket);
      last = ticket;
      (i % 3 == 0 ? wantB : wantA) += text;
    }
    EXPECT_EQ(200u, behind.Issued());
    behind.Drain();
    EXPECT_TRUE(behind.Done(200));
    EXPECT_FALSE(behind.Failed());
  }
  ASSERT_EQ(0, platform::CloseFile(a));
  ASSERT_EQ(0, platform::CloseFile(b));
  EXPECT_EQ(wantA, ReadBytes(dir.path() / "a"));
  EXPECT_EQ(wantB, ReadBytes(dir.path() / "b"));
}

TEST(WriteBehind, NothingAfterTheFirstFailedWriteReachesTheSystem) {
  const TempDir dir;
  FileHandle file = kNoFile;
  ASSERT_EQ(0, platform::CreateForWriting((dir.path() / "out").string(), file));
  WriteBehind behind;
  (void)behind.Hand(file, "one,", 4);
  const WriteBehind::Ticket failing = behind.Hand(kNoFile, "lost,", 5);
  (void)behind.Hand(file, "two,", 4);
  behind.Drain();
  ASSERT_TRUE(behind.Failed());
  EXPECT_EQ(failing, behind.FailedTicket());
  EXPECT_NE(0, behind.FailedCode());
  EXPECT_TRUE(behind.Done(3));
  (void)behind.Hand(file, "three,", 6);
  behind.Drain();
  EXPECT_EQ(failing, behind.FailedTicket());
  ASSERT_EQ(0, platform::CloseFile(file));
  EXPECT_EQ("one,", ReadBytes(dir.path() / "out"));
}

// A writer that writes behind goes on in its next buffer at each hand-over,
// and waits for a buffer whose write is still queued: the file is the one a
// writer that writes at once makes, for every buffer size.
TEST(WriteBehind, LineWritersGiveTheBytesOfWritesMadeAtOnce) {
  const TempDir dir;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "[White \"Line " + std::to_string(i) + "\"]";
  for (const std::size_t bufferSize :
       {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{4096}, kWriteBufferSize}) {
    std::string made[2];
    for (const bool behindOn : {false, true}) {
      IoStatus status;
      WriteBehind behind;
      if (behindOn) status.WriteBehindThrough(&behind);
      const std::string path = (dir.path() / ("out" + std::to_string(behindOn))).string();
      LineWriter writer(status, bufferSize);
      writer.Create(path);
      for (std::size_t at = 0; at < text.size(); at += 17) {
        writer.WriteLine(std::string_view(text).substr(at, 17));
      }
      writer.WriteEndingInCrLf("a\nb\r\nc\n");
      writer.WriteInteger(-1234567);
      writer.Close();
      EXPECT_EQ(0, status.TakeIoError());
      EXPECT_FALSE(behind.Failed());
      EXPECT_EQ(behindOn ? (writer.Accepted() + bufferSize - 1) / bufferSize : 0, behind.Issued())
          << bufferSize;
      made[behindOn] = ReadBytes(path);
    }
    EXPECT_EQ(made[0], made[1]) << bufferSize;
    EXPECT_GT(made[0].size(), text.size());
  }
}

TEST(LineWriter, TakeBackDropsWhatFollowedTheMarkWhileItIsBuffered) {
  const TempDir dir;
  IoStatus status;
  LineWriter writer(status, 64);
  writer.Create((dir.path() / "out").string());
  writer.WriteLine("kept");
  const std::uint64_t mark = writer.Accepted();
  writer.WriteLine("dropped");
  writer.TakeBackTo(mark);
  EXPECT_EQ(mark, writer.Accepted());
  writer.WriteLine("after");
  writer.Close();
  EXPECT_EQ(0, status.TakeIoError());
  EXPECT_EQ("kept\r\nafter\r\n", ReadBytes(dir.path() / "out"));
}

}  // namespace
}  // namespace velmora
