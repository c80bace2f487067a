// One frame for all five transforms: describe the source, check it, copy its
// pixels into zero-filled working memory, change them there, and create the
// new bitmap with the source's geometry from the result.
#include "colony/bitmap_transforms.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

// The rotation works only on squares of this side, since its tables have one entry per row or
// column. The centre is half the side, so offsets from it run from -24 to 23.
constexpr int ROTATION_SIZE = 48;
constexpr int ROTATION_CENTRE = 24;

// A zero-filled, locked block of global memory, released when it goes out of
// scope, so that every return of the frame gives its memory back.
class WorkingMemory {
public:
    // The block is movable, so the allocation yields a handle and the bytes have an address only
    // while it is locked. Zero filling matters to the two-block steps: rotation only sets bits,
    // and transposition leaves whatever lies outside its square untouched.
    explicit WorkingMemory(DWORD size)
        : handle_(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size)) {
        if (handle_) bytes_ = static_cast<BYTE*>(GlobalLock(handle_));
    }
    ~WorkingMemory() {
        if (bytes_) GlobalUnlock(handle_);
        if (handle_) GlobalFree(handle_);
    }
    // A copy would unlock and free the same handle a second time.
    WorkingMemory(const WorkingMemory&) = delete;
    WorkingMemory& operator=(const WorkingMemory&) = delete;

    BYTE* Bytes() const { return bytes_; }  // nullptr when it could not be had

private:
    HGLOBAL handle_;
    BYTE* bytes_ = nullptr;
};

// One block is enough when a step can swap or change bytes in place; two are needed when it would
// overwrite pixels that it still has to read.
enum class Blocks { One, Two };

// step(description, block, destination) changes block in place (one block) or
// fills destination from block (two blocks); false means it refuses to run.
template <class PixelStep>
TransformResult TransformFrame(HBITMAP source, HBITMAP* result, Blocks blocks,
                               bool spriteSizeOnly, PixelStep step) {
    BITMAP description;
    // Every return before the bitmap is created leaves *result unwritten, so a caller may use it
    // only after XFORM_OK.
    if (GetObject(source, sizeof description, &description) == 0) return XFORM_NO_INFO;
    // The product is 1 only for one plane of one bit per pixel, the layout that all the steps' bit
    // arithmetic assumes.
    if (description.bmPlanes * description.bmBitsPixel != 1) return XFORM_BAD_FORMAT;
    if (spriteSizeOnly &&
        (description.bmWidth != ROTATION_SIZE || description.bmHeight != ROTATION_SIZE)) {
        return XFORM_BAD_FORMAT;
    }

    // Rows are counted with their padding: a 48 x 48 bitmap with 6 bytes a row takes 288 bytes.
    const DWORD size = static_cast<DWORD>(description.bmHeight * description.bmWidthBytes);
    WorkingMemory block(size);
    if (!block.Bytes()) return XFORM_NO_MEMORY;
    // Stays empty for in-place steps, so they allocate once; when filled, it is released on return
    // just as the first block is.
    std::optional<WorkingMemory> destination;
    if (blocks == Blocks::Two) {
        destination.emplace(size);
        if (!destination->Bytes()) return XFORM_NO_MEMORY;
    }

    if (GetBitmapBits(source, static_cast<LONG>(size), block.Bytes()) == 0) {
        return XFORM_NO_PIXELS;
    }
    BYTE* const resultBytes = destination ? destination->Bytes() : block.Bytes();
    if (!step(description, block.Bytes(), resultBytes)) return XFORM_NO_PIXELS;

    // Only the bits pointer changes, so the new bitmap keeps the source's width, height and row
    // length. CreateBitmapIndirect copies the bits, which lets the working memory go on return.
    // The caller owns the new bitmap and deletes it.
    description.bmBits = resultBytes;
    *result = CreateBitmapIndirect(&description);
    return *result ? XFORM_OK : XFORM_NO_BITMAP;
}

// Maps each byte to the same bits in opposite order, evaluated at compile time: 0x01 becomes 0x80,
// and 0x16 becomes 0x68.
constexpr std::array<BYTE, 256> MakeBitReversal() {
    std::array<BYTE, 256> table{};
    for (int value = 0; value < 256; ++value) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (value & (1 << bit)) reversed |= 0x80 >> bit;
        }
        table[value] = static_cast<BYTE>(reversed);
    }
    return table;
}
constexpr std::array<BYTE, 256> bitReversal = MakeBitReversal();

// The leftmost pixel is the highest bit of its byte: column 10 is in byte 1 of the row, shifted
// down by 5.
int PixelAt(const BYTE* bits, int bytesPerRow, int column, int row) {
    return (bits[row * bytesPerRow + column / 8] >> (7 - column % 8)) & 1;
}

struct RotationConstants {
    int angle;
    int s;  // 1024 x sine, rounded
    int c;  // 1024 x cosine, rounded
};
// The only angles that can be turned, in degrees. Scaling by 1024 lets a shift by 10 undo it: sin
// 10° x 1024 is 177.8, kept as 178.
constexpr RotationConstants rotationConstants[] = {
    {10, 178, 1008},
    {20, 350, 962},
    {30, 512, 887},
    {40, 658, 784},
};

}  // namespace

TransformResult InvertBitmap(HBITMAP source, HBITMAP* result) {
    return TransformFrame(source, result, Blocks::One, false,
                          [](const BITMAP& d, BYTE* block, BYTE*) {
                              const int size = d.bmHeight * d.bmWidthBytes;
                              for (int i = 0; i < size; ++i) block[i] = static_cast<BYTE>(~block[i]);
                              return true;
                          });
}

TransformResult FlipBitmapRows(HBITMAP source, HBITMAP* result) {
    return TransformFrame(source, result, Blocks::One, false,
                          [](const BITMAP& d, BYTE* block, BYTE*) {
                              const int rowBytes = d.bmWidthBytes;
                              // Stops at half the height so that no pair is swapped back; with 5
                              // rows, 0 and 4 then 1 and 3 trade places and row 2 stays.
                              for (int r = 0; r < d.bmHeight / 2; ++r) {
                                  BYTE* top = block + r * rowBytes;
                                  BYTE* bottom = block + (d.bmHeight - 1 - r) * rowBytes;
                                  std::swap_ranges(top, top + rowBytes, bottom);
                              }
                              return true;
                          });
}

TransformResult MirrorBitmap(HBITMAP source, HBITMAP* result) {
    return TransformFrame(source, result, Blocks::One, false,
                          [](const BITMAP& d, BYTE* block, BYTE*) {
                              const int rowBytes = d.bmWidthBytes;
                              for (int r = 0; r < d.bmHeight; ++r) {
                                  BYTE* row = block + r * rowBytes;
                                  // Mirroring a row takes both a swap of bytes end for end and a
                                  // reversal of the bits within each. In a 6-byte row the pairs
                                  // are 0 and 5, 1 and 4, 2 and 3.
                                  for (int j = 0; j < rowBytes / 2; ++j) {
                                      const BYTE left = row[j];
                                      row[j] = bitReversal[row[rowBytes - 1 - j]];
                                      row[rowBytes - 1 - j] = bitReversal[left];
                                  }
                              }
                              return true;
                          });
}

TransformResult TransposeBitmap(HBITMAP source, HBITMAP* result) {
    return TransformFrame(source, result, Blocks::Two, false,
                          [](const BITMAP& d, const BYTE* from, BYTE* to) {
                              const int rowBytes = d.bmWidthBytes;
                              // Only the square that fits both dimensions is transposed, because
                              // the result keeps the source's geometry.
                              const int n = std::min(d.bmWidth, d.bmHeight);
                              for (int i = 0; i < n; ++i) {
                                  BYTE* row = to + i * rowBytes;
                                  for (int j = 0; j < n; ++j) {
                                      BYTE& byte = row[j / 8];
                                      // Pixels enter at the low end, so after eight of them the
                                      // first has reached the high bit, where the leftmost pixel
                                      // belongs.
                                      byte = static_cast<BYTE>((byte << 1) |
                                                               PixelAt(from, rowBytes, i, j));
                                  }
                              }
                              return true;
                          });
}

TransformResult RotateBitmap(HBITMAP source, int angle, HBITMAP* result) {
    return TransformFrame(
        source, result, Blocks::Two, true, [angle](const BITMAP& d, const BYTE* from, BYTE* to) {
            const auto* constants = std::find_if(
                std::begin(rotationConstants), std::end(rotationConstants),
                [angle](const RotationConstants& k) { return k.angle == angle; });
            // An angle missing from the table surfaces as XFORM_NO_PIXELS from the frame.
            if (constants == std::end(rotationConstants)) return false;

            int sineProducts[ROTATION_SIZE];
            int cosineProducts[ROTATION_SIZE];
            int rowStarts[ROTATION_SIZE];  // by addition: no pixel costs a multiplication
            for (int i = 0, start = 0; i < ROTATION_SIZE; ++i, start += d.bmWidthBytes) {
                sineProducts[i] = constants->s * (i - ROTATION_CENTRE);
                cosineProducts[i] = constants->c * (i - ROTATION_CENTRE);
                rowStarts[i] = start;
            }
            // Nearest-neighbour inverse mapping; >> 10 on a negative int is a
            // floor division, which keeps the turn exact about the centre.
            for (int y = 0; y < ROTATION_SIZE; ++y) {
                BYTE* const destinationRow = to + rowStarts[y];
                for (int x = 0; x < ROTATION_SIZE; ++x) {
                    // Walking the destination and looking up its source leaves no holes in the
                    // turned picture. Adding 512, half the scale, rounds to the nearest pixel. At
                    // angle 10, x = 47 and y = 24 give u = 23696 >> 10 = 23 and v = 4606 >> 10 =
                    // 4, so the pixel comes from column 47, row 28.
                    const int u = (cosineProducts[x] - sineProducts[y] + 512) >> 10;
                    // Destination pixels whose source falls outside the square keep their zero
                    // bit.
                    if (u < -ROTATION_CENTRE || u >= ROTATION_CENTRE) continue;
                    const int v = (cosineProducts[y] + sineProducts[x] + 512) >> 10;
                    if (v < -ROTATION_CENTRE || v >= ROTATION_CENTRE) continue;
                    const int column = u + ROTATION_CENTRE;
                    const BYTE sourceByte = from[rowStarts[v + ROTATION_CENTRE] + (column >> 3)];
                    // The test is for a clear source bit, so the result has inverted polarity:
                    // clear pixels come out set, and set ones stay zero like the uncovered
                    // corners.
                    if (((sourceByte >> (7 - (column & 7))) & 1) == 0) {
                        destinationRow[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
                    }
                }
            }
            return true;
        });
}
