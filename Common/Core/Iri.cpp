/*
 * Parses, stores, compares and joins the references by which a document names fragments, images
 * and other files. Create strips an optional url() wrapper and leaves the splitting to the string
 * parser. The path and the rarer parts (user info, host, port, query) sit behind shared pointers,
 * so copies are cheap; a setter puts a new object in place and leaves other copies untouched. A
 * null pointer stands for empty, a form the setters restore whenever the last content goes. AbsIri
 * resolves a relative reference against a base and uses Merge when just the fragment differs.
 * Small helpers for file types, IDs, namespaces and node names close the code.
 */
#include "Common/Core/Iri.h"

#include <algorithm>

#include "Common/Core/StringParser.h"
#include "Common/Core/StringUtils.h"

namespace vekt {

namespace {

// Both slash forms count, although SetPath stores "/" alone.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The extension of the last path segment, dot included, as written.
std::string_view Extension(std::string_view path) {
  // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and its slash at
  // 3, so it has no extension.
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Schemes whose references never resolve against a base.
bool HasOwnScheme(TSVGIriScheme scheme) {
  return scheme == isData || scheme == isHTTP || scheme == isHTTPS || scheme == isResource;
}

// The text without the white space around it: url( #a ), url(' #a') and
// href=" #a " name #a, as browsers read them.
std::string_view TrimSpace(std::string_view aText) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (!aText.empty() && space(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && space(aText.back())) aText.remove_suffix(1);
  return aText;
}

}  // namespace

// Text that fails to parse gives the empty IRI, never a half-filled one.
TSVGIri TSVGIri::Create(std::string_view aUrl) {
  TSVGStringParser parser(TrimSpace(aUrl), false, true);
  TSVGIri result;
  std::string inner;
  if (parser.ReadUrl(inner)) {
    TSVGStringParser innerParser(TrimSpace(inner), false, true);
    // Once url() is recognised its content decides: if that fails to parse, the whole text is not
    // tried as a plain reference.
    return innerParser.ReadIri(result) ? result : Empty();
  }
  // ReadUrl may have moved the position, so the plain reading starts again from the front.
  parser.SetPos(0);
  return parser.ReadIri(result) ? result : Empty();
}

TSVGIri TSVGIri::Create(TSVGIriScheme aScheme, std::string_view aUserInfo, std::string_view aHost,
                        std::string_view aPort, std::string_view aQuery, std::string_view aPath,
                        std::string_view aFragment) {
  TSVGIri result;
  result.FScheme = aScheme;
  result.SetUserInfo(aUserInfo);
  result.SetHost(aHost);
  result.SetPort(aPort);
  result.SetQuery(aQuery);
  result.SetPath(aPath);
  result.FFragment = aFragment;
  return result;
}

TSVGIri TSVGIri::Create(TSVGIriScheme aScheme, std::string_view aPath, std::string_view aFragment) {
  TSVGIri result;
  result.Init(aScheme, aPath, aFragment);
  return result;
}

// The views must not point into this object's own strings, since the reset may release them before
// they are read.
void TSVGIri::Init(TSVGIriScheme aScheme, std::string_view aPath, std::string_view aFragment) {
  *this = TSVGIri();
  FScheme = aScheme;
  SetPath(aPath);
  FFragment = aFragment;
}

// Copy on write: the parts may be shared with other IRIs, so a fresh copy is changed and swapped
// in. Merge relies on this when it edits a copy of aDomain. aPart is a member pointer that selects
// which string to set.
void TSVGIri::SetPart(std::string TParts::*aPart, std::string_view aValue) {
  // Setting an empty part where none exist needs no allocation.
  if (!FParts && aValue.empty()) return;
  auto parts = FParts ? std::make_shared<TParts>(*FParts) : std::make_shared<TParts>();
  (*parts).*aPart = aValue;
  // Back to null once the last part is cleared, so that an IRI without parts has one form.
  if (parts->UserInfo.empty() && parts->Host.empty() && parts->Port.empty() && parts->Query.empty())
    FParts = nullptr;
  else
    FParts = std::move(parts);
}

const std::string& TSVGIri::GetPath() const {
  // Lives for the whole program, so a reference can be returned even when there is no path.
  static const std::string empty;
  return FPath ? *FPath : empty;
}

void TSVGIri::SetPath(std::string_view aValue) {
  // An empty path is stored as null; IsEmpty, IsSameResource and Merge test the pointer to learn
  // whether there is a path.
  if (aValue.empty()) {
    FPath.reset();
    return;
  }
  std::string path(aValue);
  std::replace(path.begin(), path.end(), '\\', '/');
  FPath = std::make_shared<const std::string>(std::move(path));
}

bool TSVGIri::IsEmpty() const { return FScheme == isUnknown && !FPath && FFragment.empty(); }

std::string TSVGIri::AsString() const {
  std::string result;
  switch (FScheme) {
    case isData: result = "data:"; break;
    case isFile: result = "file:"; break;
    case isHTTP: result = "http:"; break;
    case isHTTPS: result = "https:"; break;
    // isUnknown and isResource get no prefix, so their text starts with the authority or the path.
    default: break;
  }
  if (HasAuthority()) {
    result += "//";
    if (!GetUserInfo().empty()) result += GetUserInfo() + "@";
    result += GetHost();
    if (!GetPort().empty()) result += ":" + GetPort();
  }
  result += GetPath();
  if (!GetQuery().empty()) result += "?" + GetQuery();
  if (!FFragment.empty()) result += "#" + FFragment;
  return result;
}

std::string TSVGIri::FileExt() const { return AsciiLower(Extension(GetPath())); }

// Leaves out scheme, query and fragment, which are no part of a file name.
std::string TSVGIri::FilePath() const {
  // File paths are POSIX: the path keeps its "/" form, and an authority
  // (a network share) is written as a leading "//host".
  std::string result;
  if (HasAuthority()) {
    result = "//";
    if (!GetUserInfo().empty()) result += GetUserInfo() + "@";
    result += GetHost();
    if (!GetPort().empty()) result += ":" + GetPort();
  }
  return result + GetPath();
}

// Equal pointers settle the common case of copies without comparing strings; otherwise the texts
// decide. The MIME type takes no part.
bool TSVGIri::IsEqual(const TSVGIri& aIri) const {
  return FScheme == aIri.FScheme && FFragment == aIri.FFragment &&
         (FParts == aIri.FParts || (GetUserInfo() == aIri.GetUserInfo() && GetHost() == aIri.GetHost() &&
                                    GetPort() == aIri.GetPort() && GetQuery() == aIri.GetQuery())) &&
         (FPath == aIri.FPath || GetPath() == aIri.GetPath());
}

// Fragment and query are ignored, so two references to different elements of one file match.
// Without a path the answer is false, even against itself.
bool TSVGIri::IsSameResource(const TSVGIri& aIri) const {
  return FPath && GetPath() == aIri.GetPath() && GetHost() == aIri.GetHost();
}

// Orders by scheme value first, then by the parts in the order listed below. It yields 0 exactly
// when IsEqual holds, so keep the two in step when a part is added.
int TSVGIri::Compare(const TSVGIri& aLeftIri, const TSVGIri& aRightIri) {
  if (aLeftIri.FScheme != aRightIri.FScheme) return aLeftIri.FScheme < aRightIri.FScheme ? -1 : 1;
  const std::string* left[] = {&aLeftIri.GetUserInfo(), &aLeftIri.GetHost(),  &aLeftIri.GetPort(),
                               &aLeftIri.GetPath(),     &aLeftIri.GetQuery(), &aLeftIri.FFragment};
  const std::string* right[] = {&aRightIri.GetUserInfo(), &aRightIri.GetHost(),  &aRightIri.GetPort(),
                                &aRightIri.GetPath(),     &aRightIri.GetQuery(), &aRightIri.FFragment};
  for (size_t i = 0; i < std::size(left); ++i) {
    const int order = left[i]->compare(*right[i]);
    if (order != 0) return Sign(order);
  }
  return 0;
}

// Parts that aIri leaves empty keep the domain's value. The fragment is the exception: it is
// always taken from aIri, so an empty one clears the domain's.
TSVGIri TSVGIri::Merge(const TSVGIri& aDomain, const TSVGIri& aIri) {
  TSVGIri result = aDomain;
  if (aIri.FScheme != isUnknown) result.FScheme = aIri.FScheme;
  if (!aIri.GetUserInfo().empty()) result.SetUserInfo(aIri.GetUserInfo());
  if (!aIri.GetHost().empty()) result.SetHost(aIri.GetHost());
  if (!aIri.GetPort().empty()) result.SetPort(aIri.GetPort());
  if (aIri.FPath) result.FPath = aIri.FPath;
  if (!aIri.GetQuery().empty()) result.SetQuery(aIri.GetQuery());
  result.FFragment = aIri.FFragment;
  return result;
}

TSVGIri TSVGIri::Merge(const TSVGIri& aDomain, std::string_view aFragment) {
  TSVGIri result = aDomain;
  result.FFragment = aFragment;
  return result;
}

// Example: base "/a/b/c.svg" and reference "../d.png" leave one parent step and the rest "d.png";
// the walk passes the slash at 4, stops at the one at 2 and gives "/a/d.png".
TSVGIri TSVGIri::AbsIri(const TSVGIri& aAbsIri, const TSVGIri& aRelIri) {
  // With no base there is nothing to resolve against, so parent steps stay as written.
  if (aAbsIri.IsEmpty()) return aRelIri;
  const std::string& rel = aRelIri.GetPath();
  const std::string& base = aAbsIri.GetPath();
  // A rooted path, a reference with its own scheme or authority is already
  // absolute.
  if (!rel.empty() && rel[0] == '/') return aRelIri;
  if (HasOwnScheme(aRelIri.FScheme) || aRelIri.HasAuthority()) return aRelIri;
  // A reference to a fragment only stays in the base document.
  if (rel.empty()) return Merge(aAbsIri, aRelIri.FFragment);

  // A reference that restates the base's drive or more than its first
  // folder is taken as it is.
  int separators = 0;
  for (size_t i = 0; i < rel.size() && i < base.size(); ++i) {
    const char c = rel[i];
    // A dot ends the comparison, so references starting with "./" or "../" go on to be joined.
    if (c == '.' || c != base[i]) break;
    if (c == ':') return aRelIri;
    if (IsSeparator(c)) ++separators;
    // Against base "a/b/c", "a/b/x" matches two separators and is returned as is, while "a/x"
    // matches one and becomes "a/b/a/x".
    if (separators > 1) return aRelIri;
  }

  // Leading parent steps, in one of the two separator forms.
  const std::string_view step = rel.rfind("..\\", 0) == 0 ? "..\\" : "../";
  size_t parents = 0;
  size_t restStart = 0;
  while (std::string_view(rel).substr(restStart, 3) == step) {
    ++parents;
    restStart += 3;
  }
  const std::string_view rest = std::string_view(rel).substr(restStart);

  // Walk the base back to the folder the parent steps lead to.
  ptrdiff_t stop = static_cast<ptrdiff_t>(base.size()) - 1;
  for (; stop >= 0; --stop) {
    const char c = base[static_cast<size_t>(stop)];
    // The walk does not go past a colon, so parent steps cannot remove a drive.
    if (c == ':') break;
    if (!IsSeparator(c)) continue;
    if (parents == 0) break;
    // One separator is used up per parent step; the next one found ends the folder to keep. Steps
    // still left when the base runs out are handled below.
    --parents;
  }

  std::string joined;
  if (stop >= 0) {
    // The separator or colon at stop is kept, so the rest can be appended directly.
    joined = base.substr(0, static_cast<size_t>(stop) + 1);
  } else if (!base.empty() && base[0] == '/') {
    joined = "/";  // parent steps past the root stay at the root
  } else {
    // A base without a folder part: the reference is relative to the same
    // folder; parent steps the base could not absorb are kept.
    for (size_t i = 0; i < parents; ++i) joined += "../";
  }
  joined += rest;
  TSVGIri result = aAbsIri;
  result.SetPath(joined);
  result.FFragment = aRelIri.FFragment;
  // The copied type described the base's file; the joined path names another one.
  result.FMimeType = mtUnknown;
  return result;
}

TSVGMimeType FileMimeType(std::string_view aFileName) {
  const std::string ext = AsciiLower(Extension(aFileName));
  if (ext == ".bmp") return mtImgBmp;
  if (ext == ".jpg" || ext == ".jpeg") return mtImgJpeg;
  if (ext == ".png") return mtImgPng;
  if (ext == ".gif") return mtImgGif;
  if (ext == ".svg" || ext == ".svgz") return mtImgSvg;
  if (ext == ".ico") return mtImgIco;
  // A missing extension ends up here too, as does one that is not in the list.
  return mtUnsupported;
}

bool IsRasterMimeType(TSVGMimeType aType) {
  // SVG is not a raster type, and mtImgIco is not counted as one here either.
  return aType == mtImgBmp || aType == mtImgJpeg || aType == mtImgPng || aType == mtImgGif;
}

bool ValidSVGID(std::string_view aID) { return !aID.empty(); }

bool IsValidNameSpace(std::string_view aNameSpace) {
  // An exact comparison: a different case or a trailing slash does not match.
  return aNameSpace == "http://www.w3.org/2000/svg" || aNameSpace == "http://www.w3.org/1999/xlink" ||
         aNameSpace == "http://www.w3.org/2001/xml-events";
}

// "svg" and "rect" give "svg:rect"; if either piece is empty the other is returned without a
// colon.
std::string MakeNodeName(std::string_view aPrefix, std::string_view aLocalName) {
  if (aPrefix.empty()) return std::string(aLocalName);
  if (aLocalName.empty()) return std::string(aPrefix);
  std::string result(aPrefix);
  result += ':';
  result += aLocalName;
  return result;
}

}  // namespace vekt
