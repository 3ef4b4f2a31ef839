#pragma once
// Image lists whose every picture tells which item and style it shows:
// item v fills the image with red 16 * (v + 1), style s draws it at
// opacity (s + 1) / 10, so the straight colour of the centre pixel names
// both.

#include <string>
#include <vector>

#include "platform/rtl/Format.h"
#include "windows/ImageLists/ImageListVCL.h"

namespace vekt::vcl_test {

namespace rtl = platform::rtl;
namespace pvcl = platform::vcl;
using vcl::TSVGImageStyle;
using vcl::TVektImageList;

inline std::string ItemSVG(int aItem) {
  return rtl::Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
      "<rect width=\"16\" height=\"16\" fill=\"#%s0000\"/></svg>",
      {rtl::IntToHex(uint64_t(16 * (aItem + 1)), 2)});
}

inline rtl::TStringList StyleOuterSVG(int aStyle) {
  rtl::TStringList lines;
  lines.Add(rtl::Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><g opacity=\"0.%d\">&cur_svg;</g></svg>",
      {aStyle + 1}));
  return lines;
}

// Red and alpha of the centre pixel of every image, 0xAARR.
inline std::vector<int> Signatures(const pvcl::TCustomImageList& aList) {
  std::vector<int> result;
  for (int i = 0; i < aList.GetCount(); ++i) {
    auto bitmap = rtl::MakeRef<pvcl::TBitmap>();
    aList.GetBitmap(i, bitmap.get());
    const uint32_t argb = bitmap->GetPixelARGB(bitmap->GetWidth() / 2, bitmap->GetHeight() / 2);
    result.push_back(int((argb >> 24) << 8 | ((argb >> 16) & 0xFF)));
  }
  return result;
}

inline void AddStyle(TVektImageList& aList, int aStyle, int aPosition = -1) {
  TSVGImageStyle* style = aPosition < 0 ? aList.GetSVGStyles().Add() : aList.GetSVGStyles().Insert(aPosition);
  style->SetOuterSVG(StyleOuterSVG(aStyle));
}

// A 16 x 16 list of the items and styles (by their numbers), rendered once.
inline rtl::RefPtr<TVektImageList> MakeListOf(const std::vector<int>& aItems, const std::vector<int>& aStyles) {
  auto list = rtl::MakeRef<TVektImageList>();
  list->BeginUpdate();
  for (int v : aItems) list->AddSVG(ItemSVG(v));
  for (int s : aStyles) AddStyle(*list, s);
  list->EndUpdate();
  return list;
}

inline std::vector<int> Numbers(int aCount) {
  std::vector<int> numbers;
  for (int i = 0; i < aCount; ++i) numbers.push_back(i);
  return numbers;
}

inline rtl::RefPtr<TVektImageList> MakeList(int aItems, int aStyles) {
  return MakeListOf(Numbers(aItems), Numbers(aStyles));
}

}  // namespace vekt::vcl_test
