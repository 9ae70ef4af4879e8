// The copy-on-write view: reads see the view's writes over the directory's
// bytes, the directory stays as it was, and the changes are exactly what the
// view did.
#include "platform/copy_on_write_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "testing/memory_file_system.h"
#include "testing/test_support.h"

namespace corvane {
namespace {

using testing::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string ReadAll(File& file) {
  std::string out(static_cast<size_t>(file.Size()), '?');
  file.Read(0, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  return out;
}

TEST(CopyOnWriteFileSystem, ReadsMergeTheWritesWithTheDirectoryWhichStaysAsItWas) {
  testing::TempDir dir;
  dir.Write("A.DAT", std::string("0123456789"));
  auto base = NewDirectoryFileSystem(dir.path());
  auto view = NewCopyOnWriteFileSystem(*base);
  auto a = view->OpenExisting("a.dat");
  a->Write(2, Text("xy"));
  a->Write(4, Text("z"));      // adjoins the first write
  a->Write(12, Text("end"));   // past the end, leaving a hole of zeros
  a->Write(1, Text("W"));      // overlaps
  EXPECT_EQ(ReadAll(*a), std::string("0Wxyz56789\0\0end", 15));
  EXPECT_EQ(ReadAll(*view->OpenForReading("A.DAT")), std::string("0Wxyz56789\0\0end", 15));
  EXPECT_THROW(view->OpenForReading("A.DAT")->Write(0, Text("r")), Error);
  view->OpenOrCreate("New.Dat")->Write(0, Text("new"));
  view->Rename("A.DAT", "B.DAT");
  EXPECT_EQ(view->Find("a.dat"), "");
  EXPECT_EQ(view->Find("b.dat"), "B.DAT");
  EXPECT_EQ(ReadAll(*a), std::string("0Wxyz56789\0\0end", 15));  // still open under its old name
  view->Remove("new.dat");
  EXPECT_EQ(view->Find("New.Dat"), "");
  EXPECT_THROW(view->OpenExisting("New.Dat"), Error);

  EXPECT_EQ(dir.Names(), std::vector<std::string>{"A.DAT"});
  EXPECT_EQ(dir.ReadText("A.DAT"), "0123456789");

  const std::vector<ChangeStep> steps = view->Changes();
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, ChangeStep::kChange);
  EXPECT_EQ(steps[0].name, "A.DAT");
  EXPECT_EQ(steps[0].offset, 1u);  // trimmed to the bytes that differ
  EXPECT_EQ(steps[0].before, Text("1234"));
  EXPECT_EQ(steps[0].after, Text("Wxyz"));
  EXPECT_EQ(steps[1].kind, ChangeStep::kAppend);
  EXPECT_EQ(steps[1].offset, 10u);
  EXPECT_EQ(steps[1].after, Bytes({0, 0, 'e', 'n', 'd'}));
  EXPECT_EQ(steps[2].kind, ChangeStep::kCreate);
  EXPECT_EQ(steps[3].kind, ChangeStep::kRename);
  EXPECT_EQ(steps[3].to, "B.DAT");
  EXPECT_EQ(steps[4].kind, ChangeStep::kRemove);
  EXPECT_EQ(steps[4].name, "New.Dat");
}

// Counts the bytes read from the files it opens.
class ReadCountingFileSystem : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<File> OpenOrCreate(std::string_view name) override {
    return Counted(ForwardingFileSystem::OpenOrCreate(name));
  }
  std::unique_ptr<File> OpenExisting(std::string_view name) override {
    return Counted(ForwardingFileSystem::OpenExisting(name));
  }
  std::unique_ptr<File> OpenForReading(std::string_view name) override {
    return Counted(ForwardingFileSystem::OpenForReading(name));
  }
  uint64_t bytes_read() const { return *read_; }

 private:
  class CountingFile : public testing::ForwardingFile {
   public:
    CountingFile(std::unique_ptr<File> file, std::shared_ptr<uint64_t> read)
        : ForwardingFile(std::move(file)), read_(std::move(read)) {}
    size_t Read(uint64_t offset, std::span<uint8_t> out) override {
      const size_t n = base().Read(offset, out);
      *read_ += n;
      return n;
    }

   private:
    std::shared_ptr<uint64_t> read_;
  };
  std::unique_ptr<File> Counted(std::unique_ptr<File> file) {
    return std::make_unique<CountingFile>(std::move(file), read_);
  }
  std::shared_ptr<uint64_t> read_ = std::make_shared<uint64_t>(0);
};

TEST(CopyOnWriteFileSystem, AGiantFileIsNeverCopied) {
  testing::TempDir dir;
  dir.Write("TWOPENG.DAT", std::string("news"));
  std::filesystem::resize_file(dir.path() + "/TWOPENG.DAT", uint64_t{1} << 30);  // sparse
  auto directory = NewDirectoryFileSystem(dir.path());
  ReadCountingFileSystem base(*directory);
  auto view = NewCopyOnWriteFileSystem(base);
  auto file = view->OpenExisting("TWOPENG.DAT");
  ASSERT_EQ(file->Size(), uint64_t{1} << 30);
  file->Write(file->Size(), Text("line\r\n"));
  uint8_t tail[8];
  ASSERT_EQ(file->Read(file->Size() - 8, tail), 8u);
  EXPECT_EQ(Bytes(tail, tail + 8), Bytes({0, 0, 'l', 'i', 'n', 'e', '\r', '\n'}));
  const std::vector<ChangeStep> steps = view->Changes();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].offset, uint64_t{1} << 30);
  EXPECT_EQ(steps[0].after, Text("line\r\n"));
  // A view that copied the file would have read all of it.
  EXPECT_LT(base.bytes_read(), uint64_t{1} << 20);
}

// Small reads come from pages the view reads once: across their boundaries,
// up to a short last page, and reads larger than a page alike give the
// directory's bytes, and each page is asked of the directory once, so that a
// page stays as it was first read; what the run saw is what it was given.
TEST(CopyOnWriteFileSystem, SmallReadsComeFromPagesReadOnce) {
  Bytes bytes(10000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 251);
  MemoryFileSystem directory;
  directory.SetFile("A.DAT", bytes);
  ReadCountingFileSystem base(directory);
  auto view = NewCopyOnWriteFileSystem(base);
  auto file = view->OpenExisting("A.DAT");
  const std::pair<uint64_t, size_t> reads[] = {
      {0, 1}, {4095, 2}, {4000, 4096}, {100, 5000}, {8190, 1810}, {9990, 20}, {4096, 10}};
  for (const auto& [offset, size] : reads) {
    SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(size));
    Bytes out(size, 0xEE);
    const size_t n = file->Read(offset, out);
    ASSERT_EQ(n, std::min<size_t>(size, bytes.size() - offset));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)),
              Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + n)));
  }
  // The three pages once each, and the read larger than a page.
  EXPECT_EQ(base.bytes_read(), bytes.size() + 5000);
  // The game writes over the first page; the run still reads it as it saw
  // it, and what it saw differs from the directory now.
  Bytes changed = bytes;
  changed[10] = 0;
  directory.SetFile("A.DAT", changed);
  uint8_t again[1];
  file->Read(10, again);
  EXPECT_EQ(again[0], bytes[10]);
  const std::vector<SeenFile> seen = view->Seen();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_GE(seen[0].ranges.size(), 2u);
  EXPECT_EQ(seen[0].ranges[1].first, 10u);
  EXPECT_EQ(seen[0].ranges[1].second, Bytes({bytes[10]}));
}

// The view lets the directory's bytes be looked at in place only where they
// are what the view reads: not over its own writes, not past the directory's
// length, only through a handle open for a search, whose reads it need not
// keep.
TEST(CopyOnWriteFileSystem, LooksAtTheDirectorysBytesInPlaceOnlyWhereTheyAreTheViews) {
  enum Open { kSearch, kRead, kWrite };
  struct Case {
    const char* what;
    Open open;
    uint64_t offset;
    size_t size;
    InPlace expected;
  };
  const Case cases[] = {
      {"untouched bytes", kSearch, 4, 2, InPlace::kScanned},
      {"up to the directory's end", kSearch, 5, 5, InPlace::kScanned},
      {"over the view's write", kSearch, 1, 3, InPlace::kNotAvailable},
      {"into the view's append", kSearch, 8, 4, InPlace::kNotAvailable},
      {"past the end", kSearch, 11, 1, InPlace::kNotAvailable},
      {"through a handle for reading", kRead, 5, 2, InPlace::kNotAvailable},
      {"through a handle for writing", kWrite, 5, 2, InPlace::kNotAvailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem base;
    base.SetFile("A.DAT", Text("0123456789"));
    auto view = NewCopyOnWriteFileSystem(base);
    auto writer = view->OpenExisting("A.DAT");
    writer->Write(2, Text("xy"));
    writer->Append(Text("ab"));
    auto file = c.open == kWrite  ? view->OpenExisting("A.DAT")
                : c.open == kRead ? view->OpenForReading("A.DAT")
                                  : view->OpenForSearch("A.DAT");
    const auto [result, seen] = testing::SeenInPlace(*file, c.offset, c.size);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(seen, c.expected == InPlace::kScanned ? std::string("0123456789").substr(c.offset, c.size)
                                                    : "(none)");
  }
}

// The directory's file shortened under the view is told as such.
TEST(CopyOnWriteFileSystem, ADirectoryFileShortenedUnderTheViewIsToldInPlace) {
  MemoryFileSystem base;
  base.SetFile("A.DAT", Text("0123456789"));
  auto view = NewCopyOnWriteFileSystem(base);
  auto file = view->OpenForSearch("A.DAT");
  base.SetFile("A.DAT", Text("0123"));
  EXPECT_EQ(testing::SeenInPlace(*file, 0, 10).first, InPlace::kShrank);
}

}  // namespace
}  // namespace corvane
