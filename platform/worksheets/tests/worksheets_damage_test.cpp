/*
 * Damages worksheet files in many ways and expects the reader to end in a table or an Error, with
 * nothing written to stderr. ReadDamaged calls ReadEverything on the damaged file, which goes
 * through the pages and named ranges. The files come from our own writer and from the samples, and
 * a last test runs failing parsers through wks::ParseIsolated.
 */
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/system/error.h"
#include "platform/system/file.h"
#include "platform/worksheets/excel/compound_file.h"
#include "platform/worksheets/isolation.h"
#include "platform/worksheets/tests/sheets.h"
#include "tests/support/damage.h"
#include "tests/support/places.h"

namespace qv::test {
namespace {

void ReadEverything(const std::string& file) {
  auto input = wks::Input::qv_openinputfile(file);
  input.qv_Setwksusenullcol(true);
  const auto read = [&] {
    try {
      ReadTable(input);
    } catch (const Error& error) {
      // A page or range without cells is expected. Errors from opening the file or choosing a
      // range are not caught here and pass to the caller.
      EXPECT_EQ(error.number(), wks::kNoCellsFound);
    }
  };
  for (int page = 0; page < input.qv_GetWksNPages(); ++page) {
    input.qv_SetWksPage(page);
    read();
  }
  for (int range = 0; range < input.qv_GetWksNRanges(); ++range) {
    input.qv_setWksRangeWithName(input.qv_GetWksRangeName(range));
    read();
  }
}

// The records of a compound file are also damaged bare, so that the damage reaches our reader.
void ExpectToSurviveDamage(const std::string& bytes, unsigned rounds) {
  const TempDir dir;
  const std::string file = dir.Write("sheet", bytes);
  testing::internal::CaptureStderr();
  ReadDamaged(file, rounds, [&] { ReadEverything(file); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The unwrapped records are not a compound file themselves, which ends the recursion.
  if (wks::IsCompoundFile(bytes)) ExpectToSurviveDamage(wks::UnwrapWorkbook(bytes), rounds);
}

TEST(WorksheetDamage, OurOwnFiles) {
  const TempDir dir;
  for (const wks::FileType type : kAllFileTypes) {
    WriteSheet(type, dir / "sheet",
               {{"Name"}, {"Sum", wks::VarType::kNumeric}, {"Day", wks::VarType::kDate}},
               Rows(5, {"Zoë", 1.5, Date("1996-07-04")}));
    ExpectToSurviveDamage(dir.Read("sheet"), 100);

    // With the last quarter gone, the file must be refused on opening and not read as a shorter
    // sheet.
    const std::string file =
        dir.Write("cut", dir.Read("sheet").substr(0, FileSize(dir / "sheet") * 3 / 4));
    EXPECT_THROW(wks::Input::qv_openinputfile(file), Error);
  }
}

TEST(WorksheetDamage, RealFiles) {
  SKIP_WITHOUT_SAMPLES();
  for (const char* folder : {"excel", "lotus", "quattro"}) {
    for (const auto& entry : std::filesystem::directory_iterator(SamplesDir() / folder)) {
      SCOPED_TRACE(entry.path());
      ExpectToSurviveDamage(ReadFile(entry.path().string()), 30);
    }
  }
}

TEST(WorksheetDamage, AnothersParserCannotHarmUs) {
  // An exception, an abort, a result of 2 GiB and a loop without end must each come back as no
  // value, while this process goes on.
  const std::function<std::string()> kFailures[] = {
      []() -> std::string { throw std::runtime_error("confused"); },
      []() -> std::string {
        std::fputs("last words", stderr);
        std::abort();
      },
      [] { return std::string(size_t{2} << 30, 'x'); },
      []() -> std::string {
        // Because the flag is volatile, the compiler has to keep the endless loop.
        for (volatile bool spinning = true; spinning;) continue;
        return "ended";
      },
  };
  testing::internal::CaptureStderr();
  for (const auto& parse : kFailures) EXPECT_FALSE(wks::ParseIsolated(0, parse).has_value());
  // The words that the aborting parser wrote must not reach our own stderr.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace qv::test
