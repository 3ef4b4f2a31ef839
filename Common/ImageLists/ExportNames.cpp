#include "Common/ImageLists/ExportNames.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Common/Core/StringUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace vekt {

using platform::rtl::TStream;

std::string SafeExportName(std::string_view aName) {
  std::string result;
  result.reserve(aName.size());
  for (const char c : aName) {
    const auto u = static_cast<unsigned char>(c);
    result += (u < 0x20 || u == 0x7F || c == '/' || c == '\\') ? '_' : c;
  }
  for (size_t at; (at = result.find("..")) != std::string::npos;) result.replace(at, 2, "_");
  if (result.empty() || result == ".") result = "_";
  return result;
}

namespace {

std::string_view Trimmed(std::string_view aText) {
  const size_t first = aText.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const size_t last = aText.find_last_not_of(" \t\r\n\f\v");
  return aText.substr(first, last - first + 1);
}

}  // namespace

std::string ExportItemName(std::string_view aName, int aIndex) {
  const std::string_view name = Trimmed(aName);
  if (name.empty()) return "Image" + std::to_string(aIndex);
  return std::string(name);
}

std::string ExportImageName(std::string_view aStyleName, std::string_view aSVGName, int aSVGIndex,
                            std::string_view aSeparator) {
  std::string base = ExportItemName(aSVGName, aSVGIndex);
  if (aStyleName.empty()) return base;
  std::string result(aStyleName);
  result.append(aSeparator).append(base);
  return result;
}

std::string ExportSizeText(int aWidth, int aHeight) {
  return std::to_string(aWidth) + "x" + std::to_string(aHeight);
}

const char* ExportExtension(TSVGExportImageType aType) {
  switch (aType) {
    case etBmp: return ".bmp";
    case etJpg: return ".jpg";
    case etPng: return ".png";
    case etIco: return ".ico";
    case etSvg: return ".svg";
  }
  return "";
}

bool ExportImageTypeFromFileName(std::string_view aFileName, TSVGExportImageType& aType) {
  const std::string name = std::filesystem::path(std::string(aFileName)).filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = AsciiLower(std::string_view(name).substr(dot));
  if (ext == ".bmp") aType = etBmp;
  else if (ext == ".png") aType = etPng;
  else if (ext == ".jpg" || ext == ".jpeg") aType = etJpg;
  else if (ext == ".ico") aType = etIco;
  else if (ext == ".svg") aType = etSvg;
  else return false;
  return true;
}

std::string ExtractName(std::string_view aFileName) {
  const size_t slash = aFileName.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? aFileName : aFileName.substr(slash + 1);
  return std::string(name.substr(0, name.find('.')));
}

namespace {

// A name of our own beside the target, created exclusively so nobody
// else's file is ever written; the process's umask applies to its mode.
int CreateSibling(const std::string& aFileName, std::string& aTempName) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path target(aFileName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "." + target.filename().string() + "." + std::to_string(getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    aTempName = (target.parent_path() / name).string();
    const int fd = open(aTempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int aFd, const uint8_t* aData, size_t aSize) {
  while (aSize > 0) {
    const ssize_t written = write(aFd, aData, aSize);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    aData += written;
    aSize -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

void SaveFileReplacing(const std::string& aFileName, const std::function<void(TStream&)>& aWrite) {
  platform::rtl::TMemoryStream content;
  aWrite(content);
  std::string tempName;
  const int fd = CreateSibling(aFileName, tempName);
  if (fd < 0)
    throw platform::rtl::EFCreateError(platform::rtl::Format("Cannot create file \"%s\". %s",
                                                             {aFileName, std::string_view(std::strerror(errno))}));
  const bool written = WriteAll(fd, content.Memory(), static_cast<size_t>(content.GetSize()));
  const int writeErrno = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(tempName.c_str(), aFileName.c_str()) != 0) {
    const int error = !written ? writeErrno : errno;
    unlink(tempName.c_str());
    throw platform::rtl::EWriteError(
        platform::rtl::Format("Cannot write file \"%s\". %s", {aFileName, std::string_view(std::strerror(error))}));
  }
}

}  // namespace vekt
