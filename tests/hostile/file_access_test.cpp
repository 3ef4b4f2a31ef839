// Which files a document may read: those in its own folder and below,
// whatever the way of writing the reference; nothing outside it, through
// "..", an absolute path, a file: IRI or a symbolic link leading out; no
// file at all for a document read from a stream; more only through the
// owner's external-resource handler.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostileDocs.h"
#include "ImageTestSupport.h"
#include "RenderProcess.h"
#include "RenderRoot.h"
#include "TempTree.h"
#include "Common/Xml/SaxParser.h"
#include "platform/rtl/Stream.h"

namespace vekt::hostile {
namespace {

namespace fs = std::filesystem;
using testing_support::TRawImage;

const std::string kGreenRect = "<rect id=\"s\" width=\"10\" height=\"10\" fill=\"#00ff00\"/>";

// doc/ holds the document, doc/sub/ what it may read; other/ beside it and
// doc/out, a link to other/, hold what it may not.
class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"doc/sub", "other"}) {
      Tree.Write(std::string(folder) + "/s.svg", Svg(kGreenRect));
      Tree.Write(std::string(folder) + "/style.css", "rect.c { fill: #00ff00 }");
      TRawImage image;
      image.Width = image.Height = 10;
      image.Pixels.assign(10 * 10 * 4, 0xFF);
      for (size_t i = 0; i < image.Pixels.size(); i += 4) image.Pixels[i] = image.Pixels[i + 2] = 0;
      ASSERT_TRUE(testing_support::WritePng(image, (Tree.Root() / folder / "pic.png").string()));
    }
    fs::create_directory_symlink("../other", Tree.Root() / "doc/out");
  }

  // Renders a document of aContent in doc/; whether the middle pixel came
  // out green, with the renderer's messages.
  bool DrawsGreen(const std::string& aContent, std::string& aStderr) {
    const std::string doc = Tree.Write("doc/doc.svg", Svg(aContent));
    const std::string out = (Tree.Root() / "out.png").string();
    fs::remove(out);
    const TRunResult run = RunRender({doc, "-o", out});
    aStderr = run.Stderr;
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    TRawImage image;
    if (!testing_support::ReadPng(out, image) || image.Width < 6 || image.Height < 6) return false;
    const uint8_t* pixel = &image.Pixels[(5 * image.Width + 5) * 4];
    return pixel[1] > 200 && pixel[3] > 200 && pixel[2] < 50;
  }

  TTempTree Tree;
};

TEST_F(FileAccess, ReadsFilesInTheDocumentsFolderAndBelow) {
  for (const std::string content :
       {"<use xlink:href=\"sub/s.svg#s\"/>", "<use xlink:href=\"./sub/../sub/s.svg#s\"/>",
        "<image width=\"10\" height=\"10\" xlink:href=\"sub/pic.png\"/>",
        "<image width=\"10\" height=\"10\" xlink:href=\"sub/s.svg\"/>",
        "<style>@import url(\"sub/style.css\");</style><rect class=\"c\" width=\"10\" height=\"10\"/>"}) {
    std::string messages;
    EXPECT_TRUE(DrawsGreen(content, messages)) << content << "\n" << messages;
  }
}

TEST_F(FileAccess, RefusesFilesOutsideTheDocumentsFolder) {
  const std::string other = (Tree.Root() / "other").string();
  for (const std::string& content : std::vector<std::string>{
           "<use xlink:href=\"../other/s.svg#s\"/>", "<use xlink:href=\"file://" + other + "/s.svg#s\"/>",
        "<use xlink:href=\"" + other + "/s.svg#s\"/>", "<use xlink:href=\"out/s.svg#s\"/>",
        "<image width=\"10\" height=\"10\" xlink:href=\"../other/s.svg\"/>",
        "<image width=\"10\" height=\"10\" xlink:href=\"out/pic.png\"/>",
        "<image width=\"10\" height=\"10\" xlink:href=\"sub/../../other/pic.png\"/>",
        "<style>@import url(\"../other/style.css\");</style><rect class=\"c\" width=\"10\" height=\"10\"/>"}) {
    std::string messages;
    EXPECT_FALSE(DrawsGreen(content, messages)) << content;
    EXPECT_NE(messages.find("outside the document's folder refused"), std::string::npos) << content << "\n"
                                                                                         << messages;
  }
}

// A file the render has read already is no nearer for a document whose
// folder does not hold it: a picture's document in doc/sub may not show
// doc/pic.png, which the main document shows first.
TEST_F(FileAccess, AFileReadInTheRenderIsStillRefusedToDocumentsOutsideItsFolder) {
  Tree.Write("doc/sub/inner.svg", Svg("<image width=\"10\" height=\"10\" xlink:href=\"../pic.png\"/>"));
  fs::copy_file(Tree.Root() / "doc/sub/pic.png", Tree.Root() / "doc/pic.png");
  std::string messages;
  EXPECT_TRUE(DrawsGreen("<image width=\"10\" height=\"10\" xlink:href=\"pic.png\"/>"
                         "<image width=\"10\" height=\"10\" xlink:href=\"sub/inner.svg\"/>",
                         messages));
  EXPECT_NE(messages.find("outside the document's folder refused: " + (Tree.Root() / "doc/pic.png").string()),
            std::string::npos)
      << messages;
}

TEST_F(FileAccess, NeverOpensSystemFiles) {
  for (const std::string content :
       {"<image width=\"10\" height=\"10\" xlink:href=\"/etc/passwd\"/>",
        "<style>@import url(\"file:///etc/passwd\");</style>",
        "<rect width=\"10\" height=\"10\" fill=\"url(file:///etc/passwd#x)\"/>",
        "<use xlink:href=\"file:///etc/passwd#x\"/>"}) {
    std::string messages;
    DrawsGreen(content, messages);
    EXPECT_NE(messages.find("outside the document's folder refused: /etc/passwd"), std::string::npos)
        << content << "\n"
        << messages;
  }
}

// The document of a stream has no folder: it reads no file, unless the
// owner's handler, asked first, supplies it.
TEST_F(FileAccess, StreamDocumentReadsOnlyThroughTheHandler) {
  auto root = MakeRef<TSVGRenderRoot>();
  std::string log;
  root->SetOnLogMsg([&](ISVGRoot*, ISVGXMLDocument*, const std::string& aMsg) { log += aMsg + "\n"; });
  platform::rtl::TStringStream stream(Svg(""));
  TSVGSaxParser().Parse(stream, root.get(), nullptr);
  RefPtr<ISVGXMLDocument> doc = root->GetDoc();
  ASSERT_TRUE(doc);
  const std::string picture = (Tree.Root() / "doc/sub/pic.png").string();
  int64_t loadedBytes = -1;
  const auto load = [&](ISVGRoot*, TSVGMimeType, platform::rtl::TStream& aStream) {
    loadedBytes = aStream.GetSize();
  };
  EXPECT_FALSE(doc->FindResource(picture, load, nullptr));
  EXPECT_EQ(loadedBytes, -1);
  EXPECT_NE(log.find("outside the document's folder refused: " + picture), std::string::npos) << log;

  std::string asked;
  root->SetOnLoadExternalResource([&](ISVGReferer*, const TSVGIri& aIri, platform::rtl::TStream& aStream,
                                      TSVGMimeType& aMimeType, bool& aLoaded) {
    asked = aIri.FilePath();
    aStream.WriteBuffer("\x89PNG", 4);
    aMimeType = mtImgPng;
    aLoaded = true;
  });
  EXPECT_TRUE(doc->FindResource(picture, load, nullptr));
  EXPECT_EQ(asked, picture);
  EXPECT_EQ(loadedBytes, 4);
}

// Thousands of references to files that cannot be documents (missing, not
// SVG, malformed, outside the folder) read and log each file once.
TEST_F(FileAccess, AFileThatFailsToLoadIsTriedOnceForAllItsReferences) {
  Tree.Write("doc/text.svg", "plain text");
  Tree.Write("doc/broken.svg", Svg("<g id=\"g\">"));
  std::string content;
  for (int i = 0; i < 2000; ++i) {
    content += "<use xlink:href=\"text.svg#g\"/><rect width=\"1\" height=\"1\" clip-path=\"url(broken.svg#c)\"/>"
               "<rect width=\"1\" height=\"1\" mask=\"url(../other/s.svg#m)\"/>"
               "<rect width=\"1\" height=\"1\" fill=\"url(missing.svg#p) #00ff00\"/>";
  }
  content += kGreenRect;
  std::string messages;
  EXPECT_TRUE(DrawsGreen(content, messages)) << messages;
  size_t lines = 0;
  for (const char c : messages) lines += c == '\n';
  EXPECT_EQ(lines, 3u) << messages;
}

}  // namespace
}  // namespace vekt::hostile
