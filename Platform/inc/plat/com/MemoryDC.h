// Device contexts over a client's own pixels: what a client of the chart SDK
// passes to a Draw member (the handle) so that the drawing lands in a 32-bit
// buffer of its own, without linking the drawing libraries itself.
//
//   std::vector<uint32_t> pixels(width * height);
//   const uint32_t dc = plat::com::CreateMemoryDC(pixels.data(), width, height, width * 4);
//   draw->Draw(dc);              // the chart is in pixels now
//   plat::com::DeleteMemoryDC(dc);
//
// Or in a DIB section the library allocates and frees:
//
//   void* bits = nullptr;
//   const uint32_t section = plat::com::CreateDIBSection32(width, height, &bits);
//   const uint32_t dc = plat::com::SelectDIBSection(section);
//   draw->Draw(dc);              // the chart is in bits now
//   plat::com::DeleteMemoryDC(dc);
//   plat::com::DeleteDIBSection(section);
//
// Pixels are 0x00RRGGBB in native byte order (blue first in memory, as in a
// 32-bit top-down DIB section), rows top-down, stride bytes apart.
// The functions take and give only plain values, so they can be called from
// any language that calls C.
#pragma once

#include <cstdint>

#ifndef QV_COM_API
#define QV_COM_API __attribute__((visibility("default")))
#endif

namespace plat::com {

// A device context drawing into the pixels, which the caller keeps while
// the context lives; they are not cleared. The stride is a multiple of 4 and
// at least 4 × width; width and height are 1 to 32767. 0 when the buffer,
// size or stride is not one it takes.
QV_COM_API uint32_t CreateMemoryDC(void* pixels, int32_t width, int32_t height, int32_t stride);
// Makes sure every drawing done so far is in the pixels. 0 (S_OK), or
// 0x80070057 (E_INVALIDARG) for a handle that is no memory device context
// made here.
QV_COM_API int32_t FlushMemoryDC(uint32_t dc);
// Flushes and frees the context (not the pixels); its handle is stale after.
// 0, or 0x80070057 for a handle that is no memory device context.
QV_COM_API int32_t DeleteMemoryDC(uint32_t dc);

// A 32-bit top-down DIB section of width × height pixels (1 to 32767 each),
// allocated and cleared to 0 (black); *bits receives its pixels, rows
// 4 × width bytes apart, which stay where they are until the section is
// deleted. 0, and *bits null, when the size is not one it takes, bits is
// null or the memory cannot be had.
QV_COM_API uint32_t CreateDIBSection32(int32_t width, int32_t height, void** bits);
// Selects the section into a new memory device context over its bits (freed
// with DeleteMemoryDC, which also takes the section out again). A section is
// selected into one context at a time: 0 while it is selected, and for a
// handle that is no DIB section made here.
QV_COM_API uint32_t SelectDIBSection(uint32_t section);
// Frees the section and its bits; its handle is stale after. 0; 0x800700AA
// (busy) while a memory device context has it selected, when nothing is
// freed; 0x80070057 for a handle that is no DIB section.
QV_COM_API int32_t DeleteDIBSection(uint32_t section);

} // namespace plat::com
