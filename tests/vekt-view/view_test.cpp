// vekt-view as a user runs it, on the X server of the test: the frame it
// shows at a paused moment against the command-line renderer's, an
// animation that runs, a click that reaches the document, Escape, and a
// document that cannot be shown.

#include <gtest/gtest.h>
// After the test framework: X11 defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "RenderJob.h"
#include "RequiredInputs.h"
#include "TempFiles.h"
#include "X11Capture.h"
#include "platform/x11/X11Display.h"
#include "windows/Package.h"

extern char** environ;

namespace vekt {
namespace {

using Clock = std::chrono::steady_clock;
using testing_support::TRawImage;

// A still red half and a half whose colour runs from blue to green in 2 s.
constexpr const char* kHalves =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
    "<rect width='100' height='100' fill='#ff0000'/>"
    "<rect x='100' width='100' height='100' fill='#0000ff'>"
    "<animate attributeName='fill' values='#0000ff;#00ff00' dur='2s' fill='freeze'/></rect></svg>";

// A button and a lamp that lights when the button is clicked.
constexpr const char* kButton =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
    "<rect id='button' width='100' height='100' fill='#808080' onclick='pressed'/>"
    "<circle id='lamp' cx='150' cy='50' r='40' fill='#000000'>"
    "<set attributeName='fill' to='#00ff00' begin='button.click'/></circle></svg>";

// A child process with its standard output read through a pipe.
class TViewer {
 public:
  explicit TViewer(const std::vector<std::string>& aArgs) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(VEKT_VIEW_EXE)};
    for (const std::string& arg : aArgs) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&FPid, VEKT_VIEW_EXE, &actions, nullptr, argv.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FOut = out[0];
    fcntl(FOut, F_SETFL, O_NONBLOCK);
  }
  ~TViewer() {
    if (FPid > 0 && !FExited) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    if (FOut >= 0) close(FOut);
  }
  // The exit code once the process ends within a minute; -1 otherwise.
  int Wait() {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FExited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pollfd fd{FOut, POLLIN, 0};
      poll(&fd, 1, 20);
      ReadOutput();
    }
    return -1;
  }
  // Waits up to a minute for a line of output.
  bool WaitForLine(const std::string& aLine) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      ReadOutput();
      if (FOutput.find(aLine + "\n") != std::string::npos) return true;
      pollfd fd{FOut, POLLIN, 0};
      poll(&fd, 1, 50);
    }
    return false;
  }
  const std::string& Output() const { return FOutput; }

 private:
  void ReadOutput() {
    char buffer[512];
    ssize_t n;
    while ((n = read(FOut, buffer, sizeof buffer)) > 0) FOutput.append(buffer, size_t(n));
  }
  pid_t FPid = -1;
  int FOut = -1;
  bool FExited = false;
  std::string FOutput;
};

class VektView : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    FDisplay = platform::x11::TX11Display::Open();
    if (!FDisplay) VEKT_MISSING_INPUT("no X display (run under xvfb-run)");
    vcl::InitializePackage();
  }
  std::string Write(const std::string& aName, const std::string& aText) {
    const std::string file = FFolder.File(aName);
    std::ofstream(file) << aText;
    return file;
  }
  // The options that choose the kind of window.
  virtual std::vector<std::string> Mode() {
    return GetParam() ? std::vector<std::string>{"--windowed"} : std::vector<std::string>{};
  }
  std::vector<std::string> Args(std::vector<std::string> aArgs) {
    for (std::string& option : Mode()) aArgs.push_back(std::move(option));
    return aArgs;
  }
  TRawImage Grab(const std::string& aFile, const std::string& aAfterMs, const std::vector<std::string>& aMore = {}) {
    const std::string png = FFolder.File("grab-" + aAfterMs + ".png");
    std::vector<std::string> args = Args({aFile, "--grab-to", png, "--grab-after", aAfterMs});
    args.insert(args.end(), aMore.begin(), aMore.end());
    TViewer viewer(args);
    EXPECT_EQ(viewer.Wait(), 0);
    TRawImage image;
    EXPECT_TRUE(testing_support::ReadPng(png, image));
    return image;
  }
  // The frame of examples/animation.svg at 1.5 s, grabbed from a paused
  // window, matches the command-line renderer's leniently.
  void ExpectPausedMomentMatchesTheRenderer() {
    const TRawImage shown = Grab(std::string(VEKT_EXAMPLES_DIR) + "/animation.svg", "200", {"--paused-at", "1.5"});
    TRenderJob job;
    job.TimeMs = 1500;
    job.Background = 0xFFFFFFFF;
    std::string message;
    RefPtr<ISVGRenderContext> rc = job.RenderFile(std::string(VEKT_EXAMPLES_DIR) + "/animation.svg", message);
    ASSERT_TRUE(rc) << message;
    const TRawImage expected = testing_support::Snapshot(rc->GetBitmap().get(), 320, 200);
    const testing_support::TImageDiff diff =
        testing_support::CompareImages(expected, shown, testing_support::kLenientThreshold, false);
    EXPECT_TRUE(testing_support::MatchesLeniently(diff)) << diff.Differing << " of " << diff.Total << " differ";
  }
  // The viewer's window of that name once it shows; 0 after a minute.
  Window WaitForWindow(const std::string& aName) {
    Window window = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!window && Clock::now() < deadline) {
      window = FindWindow(aName);
      if (!window) usleep(20000);
    }
    return window;
  }
  // Whether the 200 x 100 window shows aRgb at (aX, aY) within a minute.
  bool WaitForColour(Window aWindow, int aX, int aY, uint32_t aRgb) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until) {
      const std::vector<uint32_t> pixels = testing_support::CaptureWindow(*FDisplay, aWindow, 200, 100);
      if (!pixels.empty() && pixels[size_t(aY) * 200 + size_t(aX)] == aRgb) return true;
      usleep(20000);
    }
    return false;
  }
  // The top-level window whose name is aName; 0 until it shows.
  Window FindWindow(const std::string& aName) {
    Display* display = FDisplay->GetDisplay();
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (XFetchName(display, children[i], &name) && name && aName == name &&
          XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }
  void Send(Window aWindow, int aType, int aX, int aY, unsigned aDetail) {
    Display* display = FDisplay->GetDisplay();
    XEvent event{};
    if (aType == KeyPress) {
      event.xkey = XKeyEvent{KeyPress, 0, True, display, aWindow, DefaultRootWindow(display), None, CurrentTime,
                             aX, aY, aX, aY, 0, aDetail, True};
      XSendEvent(display, aWindow, True, KeyPressMask, &event);
    } else {
      event.xbutton = XButtonEvent{aType, 0, True, display, aWindow, DefaultRootWindow(display), None, CurrentTime,
                                   aX, aY, aX, aY, aType == ButtonPress ? 0u : unsigned(Button1Mask), aDetail, True};
      XSendEvent(display, aWindow, True, aType == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XFlush(display);
  }

  RefPtr<platform::x11::TX11Display> FDisplay;
  testing_support::TTempFolder FFolder{"vekt-view-"};
};

TEST_P(VektView, APausedMomentShowsWhatTheRendererDrawsThen) { ExpectPausedMomentMatchesTheRenderer(); }

TEST_P(VektView, ARunningAnimationChangesOnlyWhatIsAnimated) {
  const std::string file = Write("halves.svg", kHalves);
  const TRawImage early = Grab(file, "100");
  const TRawImage late = Grab(file, "2500");
  ASSERT_EQ(early.Width, 200u);
  ASSERT_EQ(late.Width, 200u);
  auto pixel = [](const TRawImage& aImage, int aX, int aY) {
    const uint8_t* p = &aImage.Pixels[(size_t(aY) * aImage.Width + size_t(aX)) * 4];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  EXPECT_EQ(pixel(early, 50, 50), 0xFF0000u);
  EXPECT_EQ(pixel(late, 50, 50), 0xFF0000u);
  EXPECT_GT(pixel(early, 150, 50) & 0xFF, 0x80u) << "still mostly blue";
  EXPECT_EQ(pixel(late, 150, 50), 0x00FF00u) << "green at the end";
}

TEST_P(VektView, AClickReachesTheDocumentAndEscapeQuits) {
  const std::string file = Write("button.svg", kButton);
  TViewer viewer(Args({file}));
  const Window window = WaitForWindow("vekt-view: button.svg");
  ASSERT_NE(window, 0u) << "the window never showed";
  // A click is aimed at what the window shows: wait for the button to be
  // drawn, which a loaded machine may take a while to do after the window
  // is mapped.
  ASSERT_TRUE(WaitForColour(window, 50, 50, 0x808080u)) << "the button never showed";
  // The pointer goes where it is over: the control's own window when it
  // has one.
  Window target = window;
  Window child = 0;
  int x = 0, y = 0;
  if (XTranslateCoordinates(FDisplay->GetDisplay(), window, window, 50, 50, &x, &y, &child) && child)
    target = child;
  Send(target, ButtonPress, 50, 50, Button1);
  Send(target, ButtonRelease, 50, 50, Button1);
  EXPECT_TRUE(viewer.WaitForLine("click button")) << viewer.Output();
  EXPECT_TRUE(WaitForColour(window, 150, 50, 0x00FF00u)) << "the lamp never lit";

  Send(window, KeyPress, 10, 10, XKeysymToKeycode(FDisplay->GetDisplay(), XK_Escape));
  EXPECT_EQ(viewer.Wait(), 0) << "Escape quits";
}

INSTANTIATE_TEST_SUITE_P(Controls, VektView, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& aInfo) { return aInfo.param ? "Windowed" : "Graphic"; });

// The cross-platform control on a toolkit form: the same frame at a paused
// moment, and mouse input that reaches the document and starts its
// animation.
class VektViewCrossPlatform : public VektView {
 protected:
  std::vector<std::string> Mode() override { return {"--cross-platform"}; }
};

TEST_F(VektViewCrossPlatform, APausedMomentShowsWhatTheRendererDrawsThen) { ExpectPausedMomentMatchesTheRenderer(); }

TEST_F(VektViewCrossPlatform, AClickReachesTheDocumentAndStartsItsAnimation) {
  TViewer viewer(Args({Write("button.svg", kButton)}));
  const Window window = WaitForWindow("vekt-view: button.svg");
  ASSERT_NE(window, 0u) << "the window never showed";
  ASSERT_TRUE(WaitForColour(window, 50, 50, 0x808080u)) << "the button never showed";
  Send(window, ButtonPress, 50, 50, Button1);
  Send(window, ButtonRelease, 50, 50, Button1);
  EXPECT_TRUE(viewer.WaitForLine("click button")) << viewer.Output();
  EXPECT_TRUE(WaitForColour(window, 150, 50, 0x00FF00u)) << "the lamp never lit";
}

// A document that cannot be shown exits before any window: without a
// display it still says what is wrong with the document.
TEST(VektViewDocument, ADocumentThatCannotBeShownExitsWithTwo) {
  testing_support::TTempFolder folder("vekt-view-bad-");
  const std::string broken = folder.File("broken.svg");
  std::ofstream(broken) << "<svg xmlns='http://www.w3.org/2000/svg'><rect>";
  const std::string notSvg = folder.File("note.svg");
  std::ofstream(notSvg) << "<note/>";
  for (const std::string& file : {folder.File("missing.svg"), folder.File(""), broken, notSvg}) {
    SCOPED_TRACE(file);
    const std::string output =
        testing_support::RunCommand("env -u DISPLAY " + std::string(VEKT_VIEW_EXE) + " '" + file + "' 2>&1; echo rc=$?");
    EXPECT_NE(output.find("rc=2"), std::string::npos) << output;
    EXPECT_NE(output.find(file), std::string::npos) << output;
    EXPECT_EQ(output.find("display"), std::string::npos) << output;
  }
  EXPECT_NE(testing_support::RunCommand(std::string(VEKT_VIEW_EXE) + " --paused-at soon x.svg 2>&1; echo rc=$?")
                .find("rc=2"),
            std::string::npos);
}

}  // namespace
}  // namespace vekt
