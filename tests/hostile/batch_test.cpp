// Batches of the command-line renderer: a bad file is reported and the
// others still render, and the pictures do not depend on how many files are
// rendered at the same time.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostileDocs.h"
#include "RenderProcess.h"
#include "TempTree.h"
#include "tests/support/FileBytes.h"

namespace vekt::hostile {
namespace {

namespace fs = std::filesystem;

// Threads reserve address space far beyond what they use.
const TRunLimits kBatchLimits{60, 0};

const std::string kGreen = Svg("<rect width=\"10\" height=\"10\" fill=\"#00ff00\"/>");

// The broken document sits between two valid ones by name, and the batch runs once with a single
// job and once with as many jobs as files, so going on after a failure is checked both in sequence
// and in parallel.
TEST(Batch, BadFileInTheMiddleIsReportedAndTheOthersRender) {
  TTempTree tree;
  tree.Write("in/a.svg", kGreen);
  // The text ends inside the rect tag, so the document is not well-formed XML and cannot be parsed
  // to its end.
  tree.Write("in/b.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
  tree.Write("in/c.svg", kGreen);
  const fs::path out = tree.Root() / "out";
  for (const char* jobs : {"1", "3"}) {
    // Without this, pictures left by the run with 1 job would satisfy the checks for a.png and
    // c.png in the run with 3.
    fs::remove_all(out);
    const TRunResult run =
        RunRender({"--batch", (tree.Root() / "in").string(), "--out-dir", out.string(), "--jobs", jobs}, kBatchLimits);
    // 1 stands for a batch with failed files; a crash would show as 128 or more, since RunRender
    // adds the signal number.
    EXPECT_EQ(run.ExitCode, 1) << jobs << " jobs: " << run.Stderr;
    EXPECT_NE(run.Stderr.find("b.svg: "), std::string::npos) << run.Stderr;
    // Searched without the colon, so that no mention of a valid file passes, whatever the form of
    // the message.
    EXPECT_EQ(run.Stderr.find("a.svg"), std::string::npos) << run.Stderr;
    EXPECT_NE(run.Stdout.find("3 files, 1 failed"), std::string::npos) << run.Stdout;
    EXPECT_TRUE(fs::exists(out / "a.png"));
    EXPECT_FALSE(fs::exists(out / "b.png"));
    EXPECT_TRUE(fs::exists(out / "c.png"));
  }
}

// Documents that exercise most of what one render touches: parsing, style
// sheets, paint servers, clipping, masking, images, markers and references.
std::vector<std::string> VariedDocuments() {
  // The last document embeds a PNG that is only a header.
  // PicturesAreTheSameWhateverTheNumberOfJobs expects exit code 0, so a picture without pixel data
  // must not fail the document around it.
  std::vector<std::string> docs = {
      Svg("<style>.c{fill:#3080c0;stroke:#102030;stroke-width:.5}</style>"
          "<circle class=\"c\" cx=\"5\" cy=\"5\" r=\"4\"/>"),
      Svg("<defs><linearGradient id=\"g\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"red\"/>"
          "<stop offset=\"1\" stop-color=\"blue\" stop-opacity=\".5\"/></linearGradient></defs>"
          "<path d=\"M1 1 C 9 0 0 9 9 9 z\" fill=\"url(#g)\"/>"),
      Svg("<defs><radialGradient id=\"r\" fx=\".3\"><stop offset=\"0\" stop-color=\"#ff0\"/>"
          "<stop offset=\"1\" stop-color=\"#080\"/></radialGradient></defs>"
          "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"3\" fill=\"url(#r)\" transform=\"rotate(30 5 5)\"/>"),
      Svg("<defs><pattern id=\"p\" width=\"2\" height=\"2\" patternUnits=\"userSpaceOnUse\">"
          "<rect width=\"1\" height=\"1\" fill=\"#c0c\"/></pattern></defs>"
          "<rect x=\"1\" y=\"1\" width=\"8\" height=\"8\" fill=\"url(#p)\" stroke=\"#000\" stroke-dasharray=\"1 .5\"/>"),
      Svg("<defs><clipPath id=\"c\"><circle cx=\"5\" cy=\"5\" r=\"3\"/></clipPath>"
          "<mask id=\"m\"><rect width=\"10\" height=\"5\" fill=\"#fff\"/></mask></defs>"
          "<g clip-path=\"url(#c)\" mask=\"url(#m)\" opacity=\".7\"><rect width=\"10\" height=\"10\" fill=\"#f80\"/></g>"),
      Svg("<defs><marker id=\"k\" markerWidth=\"3\" markerHeight=\"3\" refX=\"1\" refY=\"1\">"
          "<circle cx=\"1\" cy=\"1\" r=\"1\"/></marker></defs>"
          "<polyline points=\"1,9 3,2 6,8 9,1\" fill=\"none\" stroke=\"#06c\" stroke-linejoin=\"round\" "
          "marker-mid=\"url(#k)\"/>"),
      Svg("<symbol id=\"s\" viewBox=\"0 0 2 2\"><path d=\"M0 0h2L1 2z\"/></symbol>"
          "<use xlink:href=\"#s\" width=\"5\" height=\"5\" fill=\"#a0a\"/>"
          "<use xlink:href=\"#s\" x=\"5\" y=\"5\" width=\"5\" height=\"5\" fill=\"#0aa\"/>"),
      Svg("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," + Base64(PngHeader(2, 2)) +
          "\"/><text x=\"1\" y=\"8\" font-size=\"6\">Ab</text>"),
  };
  const fs::path examples = fs::path(VEKT_TEST_DATA_DIR) / ".." / ".." / "examples";
  // The iterator's order is unspecified, which does no harm: the caller writes the list out once
  // and both runs read the same files.
  for (const auto& entry : fs::directory_iterator(examples))
    if (entry.path().extension() == ".svg") docs.push_back(test::ReadFile(entry.path()));
  return docs;
}

// The reader here lets a comment hold "--", which XML forbids and other
// readers (browsers among them) refuse: the examples must open elsewhere too.
TEST(Examples, CommentsHoldNoDoubleHyphen) {
  const fs::path examples = fs::path(VEKT_TEST_DATA_DIR) / ".." / ".." / "examples";
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".svg") continue;
    const std::string text = test::ReadFile(entry.path());
    // The search resumes just after the opening, not after the close. An opening nested in a
    // comment is no extra case, as its own hyphens already fail the check.
    for (size_t open = text.find("<!--"); open != std::string::npos; open = text.find("<!--", open + 4)) {
      // Starting 4 characters on keeps the hyphens of the opening from counting as part of the
      // close.
      const size_t close = text.find("-->", open + 4);
      ASSERT_NE(close, std::string::npos) << entry.path();
      // For "<!-- a -->" at 0, close is 7 and the text checked is the 3 characters from 4 to 6;
      // the message prints all 10.
      EXPECT_EQ(text.substr(open + 4, close - open - 4).find("--"), std::string::npos)
          << entry.path() << ": " << text.substr(open, close + 3 - open);
    }
  }
}

// The run with one job is the reference, and the run with eight must match it file by file.
TEST(Batch, PicturesAreTheSameWhateverTheNumberOfJobs) {
  TTempTree tree;
  const std::vector<std::string> docs = VariedDocuments();
  // Each document several times, so that the same one is drawn on
  // several threads at once.
  size_t count = 0;
  // The numbering runs on across the copies: with 10 documents, the fourth becomes d3, d13, d23
  // and d33.
  for (int copy = 0; copy < 4; ++copy)
    for (const std::string& doc : docs) tree.Write("in/d" + std::to_string(count++) + ".svg", doc);
  const std::string in = (tree.Root() / "in").string();
  for (const char* jobs : {"1", "8"}) {
    // Each run writes to a folder named after its job count, so both sets of pictures are there to
    // compare afterwards.
    const TRunResult run = RunRender({"--batch", in, "--out-dir", (tree.Root() / jobs).string(), "--jobs", jobs,
                                      "--width", "48"},
                                     kBatchLimits);
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "d" + std::to_string(i) + ".png";
    const std::string one = test::ReadFile(tree.Root() / "1" / name);
    // Two empty strings would compare equal, so the reference must hold something before the
    // comparison means anything.
    ASSERT_FALSE(one.empty()) << name;
    // Whole files are compared, so the PNG encoding has to be reproducible as well as the pixels.
    EXPECT_EQ(one, test::ReadFile(tree.Root() / "8" / name)) << name;
  }
}

TEST(BatchOptions, HelpListsEveryOption) {
  const TRunResult run = RunRender({"--help"});
  EXPECT_EQ(run.ExitCode, 0);
  // This list is kept by hand: a new option goes untested here until it is added.
  for (const char* option : {"--output", "--width", "--height", "--background", "--id", "--batch", "--out-dir",
                             "--jobs", "--help"})
    EXPECT_NE(run.Stdout.find(option), std::string::npos) << option;
}

TEST(BatchOptions, JobsOutOfRangeSaysWhatIsAllowed) {
  // 0 and 1025 lie just beyond the two ends of the range; the others are a negative number and a
  // word that is no number.
  for (const char* jobs : {"0", "-2", "x", "1025"}) {
    const TRunResult run = RunRender({"--batch", ".", "--out-dir", "/nonexistent", "--jobs", jobs});
    // 2 marks a refused command line, distinct from the 1 of a batch in which a file failed.
    EXPECT_EQ(run.ExitCode, 2) << jobs;
    EXPECT_NE(run.Stderr.find("--jobs takes a whole number of files from 1 to 1024"), std::string::npos)
        << run.Stderr;
  }
}

}  // namespace
}  // namespace vekt::hostile
