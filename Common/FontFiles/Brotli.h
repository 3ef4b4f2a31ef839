#pragma once
// Run-time binding of the system's brotli decoder: the common and decoder
// libraries are loaded on first use and their one-shot decompression entry
// point is bound, so a system without brotli still loads the library and
// only WOFF2 conversion fails.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace vekt {

class TBrotliLoader {
 public:
  TBrotliLoader(std::string aCommonLibrary, std::string aDecoderLibrary);
  ~TBrotliLoader();
  TBrotliLoader(const TBrotliLoader&) = delete;
  TBrotliLoader& operator=(const TBrotliLoader&) = delete;

  // Loads the common library, then the decoder library, then binds
  // "BrotliDecoderDecompress". Returns at once when the common library is
  // loaded already; raises "Unable to load Brotli lib." when it cannot be.
  // A missing decoder library or export is not reported here.
  void Init();
  // The decoder's one-shot result (1 is success). aDecodedSize holds the
  // output capacity on entry and the bytes produced on return. Raises
  // "Brotli decoding lib not loaded." without the decoder.
  int Decompress(size_t aEncodedSize, const uint8_t* aEncoded, size_t& aDecodedSize,
                 uint8_t* aDecoded);
  // Frees the decoder, then the common library.
  void Done();
  bool DecoderLoaded();

 private:
  using TDecompressFunc = int (*)(size_t, const uint8_t*, size_t*, uint8_t*);

  std::mutex FLock;
  std::string FCommonLibrary;
  std::string FDecoderLibrary;
  void* FCommonHandle = nullptr;
  void* FDecoderHandle = nullptr;
  TDecompressFunc FDecompress = nullptr;
};

// The process's loader, over the system's libbrotlicommon and libbrotlidec;
// released when the process ends.
TBrotliLoader& ProcessBrotliLoader();

void BrotliInit();
int BrotliDecompress(size_t aEncodedSize, const uint8_t* aEncoded, size_t& aDecodedSize,
                     uint8_t* aDecoded);
void BrotliDone();

}  // namespace vekt
