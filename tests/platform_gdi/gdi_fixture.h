// What the GDI tests share: a fresh headless platform per test, and DIBs
// built in the form that modules store them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless/headless.h"
#include "platform/kernel.h"

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { instance = headless::Reset(ProgramModule()); }

    // A width x height bitmap from rows of '1'/'0' characters, top row first.
    static HBITMAP MonoFromRows(const std::vector<const char*>& rows);
    // The pixel (x, y) of a monochrome bitmap as GetBitmapBits reports it.
    static int Bit(HBITMAP bitmap, int x, int y);

    HINSTANCE instance;
};

struct DibSpec {
    int width = 0;
    int height = 0;             // rows as listed; stored bottom-up unless topDown
    int bitsPerPixel = 1;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    std::vector<std::vector<int>> rows;  // palette indexes, top row first
    bool topDown = false;
};

// The 40-byte header, the colour table and the rows padded to 32 bits.
std::vector<std::uint8_t> BuildDib(const DibSpec& spec);

// The usual monochrome table: black at index 0, white at index 1.
inline const std::vector<std::uint32_t> kBlackWhite = {0x000000, 0xFFFFFF};
