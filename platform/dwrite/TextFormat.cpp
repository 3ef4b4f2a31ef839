// Text formats: the default font settings a layout starts from.

#include "platform/dwrite/DWriteInternal.h"

namespace vekt::platform::dwrite {

namespace {

// Holds a set of font settings of which only the reading direction can change after construction.
// The factory is kept because GetFontCollection may need its system collection.
class TTextFormat : public TInterfacedObject, public virtual IDWriteTextFormat {
 public:
  TTextFormat(TDWriteFactory* aFactory, TTextFormatData aData)
      : FFactory(aFactory), FData(std::move(aData)) {}

  HRESULT SetReadingDirection(DWRITE_READING_DIRECTION aReadingDirection) override {
    if (aReadingDirection > DWRITE_READING_DIRECTION_RIGHT_TO_LEFT) return E_INVALIDARG;
    FData.Direction = aReadingDirection;
    return S_OK;
  }
  DWRITE_READING_DIRECTION GetReadingDirection() override { return FData.Direction; }
  HRESULT GetFontCollection(RefPtr<IDWriteFontCollection>& aFontCollection) override {
    aFontCollection = FData.Collection;
    // A null collection in the data stands for the system collection, which is looked up on each
    // call and not stored back.
    if (!aFontCollection) aFontCollection = FFactory->SystemCollection();
    return S_OK;
  }
  std::u16string GetFontFamilyName() override { return FData.FamilyName; }
  DWRITE_FONT_WEIGHT GetFontWeight() override { return FData.Weight; }
  DWRITE_FONT_STYLE GetFontStyle() override { return FData.Style; }
  DWRITE_FONT_STRETCH GetFontStretch() override { return FData.Stretch; }
  float GetFontSize() override { return FData.Size; }

  const TTextFormatData& Data() const { return FData; }

 private:
  RefPtr<TDWriteFactory> FFactory;
  TTextFormatData FData;
};

}  // namespace

RefPtr<IDWriteTextFormat> NewTextFormat(TDWriteFactory* aFactory, TTextFormatData aData) {
  return RefPtr<IDWriteTextFormat>(new TTextFormat(aFactory, std::move(aData)));
}

// Works only for formats made by NewTextFormat; null or another implementation of the interface
// gives false and leaves aData as it was. The caller gets a copy, so a later SetReadingDirection
// on the format does not reach it.
bool GetTextFormatData(IDWriteTextFormat* aFormat, TTextFormatData& aData) {
  auto* format = dynamic_cast<TTextFormat*>(aFormat);
  if (!format) return false;
  aData = format->Data();
  return true;
}

}  // namespace vekt::platform::dwrite
