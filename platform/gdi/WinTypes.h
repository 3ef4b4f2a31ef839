#pragma once
// The result codes and handle types the device-context, memory, printer and
// print-ticket stand-ins share. The codes keep their platform values, so a
// logged failure reads the same as on the platform.

#include <cstdint>

namespace vekt::platform::gdi {

using HRESULT = int32_t;
using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using LPARAM = intptr_t;
// An object the stand-in made (a printer, a block of added fonts); each
// function that takes one knows what it points to.
using HANDLE = void*;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);

inline constexpr uint32_t ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr uint32_t ERROR_PRINT_CANCELLED = 63;
inline constexpr uint32_t ERROR_WRITE_FAULT = 29;

inline constexpr HRESULT HRESULT_FROM_WIN32(uint32_t aError) {
  return aError == 0 ? S_OK : static_cast<HRESULT>((aError & 0xFFFFu) | 0x80070000u);
}
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

}  // namespace vekt::platform::gdi
