/*
 * Loads the brotli libraries with dlopen and forwards decompression calls to the entry point found
 * in them. TBrotliLoader keeps both handles and the function pointer under one mutex, which Init,
 * Decompress, Done and DecoderLoaded all take. Init has to run before Decompress, which raises
 * otherwise. The free functions forward to one shared loader.
 */
#include "Common/FontFiles/Brotli.h"

#include <dlfcn.h>

#include "platform/rtl/Exception.h"

namespace vekt {

TBrotliLoader::TBrotliLoader(std::string aCommonLibrary, std::string aDecoderLibrary)
    : FCommonLibrary(std::move(aCommonLibrary)), FDecoderLibrary(std::move(aDecoderLibrary)) {}

TBrotliLoader::~TBrotliLoader() { Done(); }

void TBrotliLoader::Init() {
  std::lock_guard<std::mutex> lock(FLock);
  // The common handle alone marks the loader as initialised, so after a failed decoder load the
  // decoder is tried again only once Done has run.
  if (FCommonHandle) return;
  FCommonHandle = dlopen(FCommonLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (FCommonHandle) {
    FDecoderHandle = dlopen(FDecoderLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (FDecoderHandle) {
      FDecompress = reinterpret_cast<TDecompressFunc>(dlsym(FDecoderHandle, "BrotliDecoderDecompress"));
    }
  }
  if (!FCommonHandle) throw platform::rtl::Exception("Unable to load Brotli lib.");
}

int TBrotliLoader::Decompress(size_t aEncodedSize, const uint8_t* aEncoded, size_t& aDecodedSize,
                              uint8_t* aDecoded) {
  // Held while decoding, so Done cannot unload the library under the call.
  std::lock_guard<std::mutex> lock(FLock);
  if (!FDecoderHandle || !FDecompress) throw platform::rtl::Exception("Brotli decoding lib not loaded.");
  return FDecompress(aEncodedSize, aEncoded, &aDecodedSize, aDecoded);
}

void TBrotliLoader::Done() {
  std::lock_guard<std::mutex> lock(FLock);
  // The decoder depends on the common library, so it is closed first. Clearing the pointers makes
  // Decompress raise afterwards and lets Init load again.
  if (FDecoderHandle) dlclose(FDecoderHandle);
  FDecoderHandle = nullptr;
  FDecompress = nullptr;
  if (FCommonHandle) dlclose(FCommonHandle);
  FCommonHandle = nullptr;
}

bool TBrotliLoader::DecoderLoaded() {
  std::lock_guard<std::mutex> lock(FLock);
  return FDecoderHandle && FDecompress;
}

TBrotliLoader& ProcessBrotliLoader() {
  static TBrotliLoader loader("libbrotlicommon.so.1", "libbrotlidec.so.1");
  return loader;
}

void BrotliInit() { ProcessBrotliLoader().Init(); }

int BrotliDecompress(size_t aEncodedSize, const uint8_t* aEncoded, size_t& aDecodedSize,
                     uint8_t* aDecoded) {
  return ProcessBrotliLoader().Decompress(aEncodedSize, aEncoded, aDecodedSize, aDecoded);
}

void BrotliDone() { ProcessBrotliLoader().Done(); }

}  // namespace vekt
