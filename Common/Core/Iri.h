#pragma once
// References between documents and resources: a parsed IRI record, the MIME
// types resources turn out to have, and small node-name routines of the
// markup side.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vekt {

enum TSVGIriScheme : uint8_t {
  isUnknown,
  isData,
  isFile,
  isHTTP,
  isHTTPS,
  isResource,
  isLocalFragment,
  isError
};

enum TSVGMimeType : uint8_t {
  mtUnknown,
  mtImgBmp,
  mtImgJpeg,
  mtImgPng,
  mtImgSvg,
  mtImgGif,
  mtImgIco,
  mtFontTtf,
  mtFontOtf,
  mtFontSfnt,
  mtFontWoff,
  mtFontWoff2,
  mtOctetStream,
  mtUnsupported
};

// A reference split into scheme, authority parts, path, query (without "?")
// and fragment (without "#"), with the MIME type the resource turned out to
// have. The path is kept in "/" form: assigning one turns every backslash
// into a slash. The path is shared between copies and never changed in
// place: a data IRI's path holds the whole payload, which copying an IRI
// must not duplicate. User info, host, port and query, which same-document
// references never have, are kept apart and shared between copies the same
// way: an IRI without them is a third of the size.
class TSVGIri {
 public:
  TSVGIri() = default;

  static TSVGIri Empty() { return TSVGIri(); }
  // Parses IRI text, optionally wrapped in url(...). Grammar errors raise
  // ESvgParserException; text that is simply not an IRI gives Empty().
  static TSVGIri Create(std::string_view aUrl);
  static TSVGIri Create(TSVGIriScheme aScheme, std::string_view aUserInfo, std::string_view aHost,
                        std::string_view aPort, std::string_view aQuery, std::string_view aPath,
                        std::string_view aFragment);
  static TSVGIri Create(TSVGIriScheme aScheme, std::string_view aPath, std::string_view aFragment);
  void Init(TSVGIriScheme aScheme, std::string_view aPath, std::string_view aFragment);

  // Scheme isUnknown and no path and no fragment; authority and query are
  // not looked at.
  bool IsEmpty() const;
  std::string AsString() const;
  std::string Url() const { return AsString(); }
  // The lower-cased extension of the path, dot included.
  std::string FileExt() const;
  // The IRI as a file-system path: "//authority" when one is present, then
  // the path.
  std::string FilePath() const;
  // Scheme and all six strings equal; the MIME type is ignored.
  bool IsEqual(const TSVGIri& aIri) const;
  bool operator==(const TSVGIri& aIri) const { return IsEqual(aIri); }
  // Both name the same resource: the same non-empty path on the same host
  // (the fragment selects inside it).
  bool IsSameResource(const TSVGIri& aIri) const;

  // -1, 0 or 1, by scheme then user info, host, port, path, query, fragment.
  static int Compare(const TSVGIri& aLeftIri, const TSVGIri& aRightIri);
  // Each part from aIri when given, else from aDomain; the fragment always
  // from aIri.
  static TSVGIri Merge(const TSVGIri& aDomain, const TSVGIri& aIri);
  static TSVGIri Merge(const TSVGIri& aDomain, std::string_view aFragment);
  // Resolves a relative reference against a base.
  static TSVGIri AbsIri(const TSVGIri& aAbsIri, const TSVGIri& aRelIri);

  TSVGIriScheme GetScheme() const { return FScheme; }
  void SetScheme(TSVGIriScheme aValue) { FScheme = aValue; }
  const std::string& GetUserInfo() const { return FParts ? FParts->UserInfo : NoText(); }
  void SetUserInfo(std::string_view aValue) { SetPart(&TParts::UserInfo, aValue); }
  const std::string& GetHost() const { return FParts ? FParts->Host : NoText(); }
  void SetHost(std::string_view aValue) { SetPart(&TParts::Host, aValue); }
  const std::string& GetPort() const { return FParts ? FParts->Port : NoText(); }
  void SetPort(std::string_view aValue) { SetPart(&TParts::Port, aValue); }
  const std::string& GetQuery() const { return FParts ? FParts->Query : NoText(); }
  void SetQuery(std::string_view aValue) { SetPart(&TParts::Query, aValue); }
  const std::string& GetPath() const;
  void SetPath(std::string_view aValue);
  const std::string& GetFragment() const { return FFragment; }
  void SetFragment(std::string_view aValue) { FFragment = aValue; }
  TSVGMimeType GetMimeType() const { return FMimeType; }
  void SetMimeType(TSVGMimeType aValue) { FMimeType = aValue; }

 private:
  struct TParts {
    std::string UserInfo;
    std::string Host;
    std::string Port;
    std::string Query;
  };

  static const std::string& NoText() {
    static const std::string kNone;
    return kNone;
  }
  bool HasAuthority() const {
    return FParts && (!FParts->UserInfo.empty() || !FParts->Host.empty() || !FParts->Port.empty());
  }
  // Copies the shared parts with one of them replaced.
  void SetPart(std::string TParts::*aPart, std::string_view aValue);

  TSVGIriScheme FScheme = isUnknown;
  TSVGMimeType FMimeType = mtUnknown;
  std::shared_ptr<const TParts> FParts;  // null while all four are empty
  std::shared_ptr<const std::string> FPath;  // null while empty
  std::string FFragment;
};

// The MIME type of a file name by its extension; mtUnsupported for any
// extension outside the image types.
TSVGMimeType FileMimeType(std::string_view aFileName);
// BMP, JPEG, PNG and GIF: the raster types an image draws.
bool IsRasterMimeType(TSVGMimeType aType);
// An id is valid when it is not empty.
bool ValidSVGID(std::string_view aID);
// True for the SVG, XLink and XML Events namespaces (exact match).
bool IsValidNameSpace(std::string_view aNameSpace);
// prefix:local, or whichever of the two is not empty.
std::string MakeNodeName(std::string_view aPrefix, std::string_view aLocalName);

}  // namespace vekt
