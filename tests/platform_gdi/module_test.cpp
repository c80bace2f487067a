// Registered modules, their dialog templates, and the system icons.
#include "gdi_fixture.h"
#include "platform/core/gdi/gdi_internal.h"
#include "platform/core/kernel/resources.h"
#include "platform/module.h"
#include "platform/user.h"
#include "resources/resource_ids.h"

namespace {

using ModuleTest = GdiTest;

// The lengths differ, 5 and 6 characters, so the return value of LoadString tells which string was
// found.
const StringResource kTestStrings[] = {{1, "first"}, {2, "second"}};
const DialogTemplate kTestDialogs[] = {
    {77, 0, 0, 0, 100, 50, "Test", "MS Sans Serif", 8, nullptr, 0},
};

// The string count is a parameter so that a test can offer the whole table or just its first
// entries; the single dialog template is part of each definition made here.
ModuleDefinition TestModule(const StringResource* strings, std::size_t count) {
    return ModuleDefinition{"TESTMOD", "a test module", nullptr, strings, count,
                            nullptr,   0,               kTestDialogs, 1,
                            nullptr,   0};
}

TEST_F(ModuleTest, ModulesAreFoundByNameWithoutRegardToCase) {
    EXPECT_EQ(GetModuleHandle("DADARERU"), instance);
    EXPECT_EQ(GetModuleHandle("dadareru"), instance);
    // No module of this name is registered, so the result is null, and GetProcAddress below must
    // take that null handle and answer with null.
    EXPECT_FALSE(GetModuleHandle("PENWIN"));
    EXPECT_FALSE(GetModuleHandle(nullptr));
    // The module itself is found; asking it for this procedure still gives null.
    EXPECT_EQ(GetProcAddress(instance, "SCREENSAVERPROC"), nullptr);
    EXPECT_EQ(GetProcAddress(GetModuleHandle("PENWIN"), "RegisterPenApp"), nullptr);
}

TEST_F(ModuleTest, RegisteringAgainReplacesTheDefinition) {
    HINSTANCE test = RegisterModule(TestModule(kTestStrings, 2));
    ASSERT_TRUE(test);
    EXPECT_NE(test, instance);
    char buffer[16];
    // LoadString returns the length without the closing zero, 6 for "second".
    EXPECT_EQ(LoadString(test, 2, buffer, sizeof buffer), 6);

    // The same name gives the same handle, so an instance kept from before now sees the new
    // definition. With a count of 1, string 2 is gone and loads as length 0, while "first" still
    // gives 5.
    EXPECT_EQ(RegisterModule(TestModule(kTestStrings, 1)), test);
    EXPECT_EQ(LoadString(test, 2, buffer, sizeof buffer), 0);
    EXPECT_EQ(LoadString(test, 1, buffer, sizeof buffer), 5);
}

TEST_F(ModuleTest, DialogTemplatesAreFoundByInstanceAndId) {
    HINSTANCE test = RegisterModule(TestModule(kTestStrings, 2));
    // Both keys must match: the right module with id 78 finds nothing, and id 77 finds nothing in
    // the program's own module or under a null instance.
    const DialogTemplate* found = platform::FindDialogTemplate(test, 77);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->caption, "Test");
    EXPECT_EQ(platform::FindDialogTemplate(test, 78), nullptr);
    EXPECT_EQ(platform::FindDialogTemplate(instance, 77), nullptr);
    EXPECT_EQ(platform::FindDialogTemplate(HINSTANCE(), 77), nullptr);
    // The program's module does have templates, so the null for id 77 above comes from the id and
    // not from an empty table.
    EXPECT_NE(platform::FindDialogTemplate(instance, IDD_CONFIGURE), nullptr);
}

TEST_F(ModuleTest, SystemIconsAreThirtyTwoSquareWithTransparentCorners) {
    for (WORD id : {IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION}) {
        HICON icon = LoadIcon(HINSTANCE(), id);
        ASSERT_TRUE(icon) << id;
        // Loading by the same id again returns the same handle instead of a new icon.
        EXPECT_EQ(LoadIcon(HINSTANCE(), id), icon);
        const std::uint32_t* pixels = nullptr;
        int width = 0, height = 0;
        ASSERT_TRUE(platform::IconPixels(icon, &pixels, &width, &height));
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        // A non-zero top byte marks a pixel to be left out when drawing, and zero marks a painted
        // one. Index 0 is the top-left corner, and 16 * 32 + 16 is column 16 of row 16.
        EXPECT_NE(pixels[0] & 0xFF000000, 0u) << "top-left corner is transparent";
        EXPECT_EQ(pixels[16 * 32 + 16] & 0xFF000000, 0u) << "the middle is painted";
    }
    EXPECT_NE(LoadIcon(HINSTANCE(), IDI_HAND), LoadIcon(HINSTANCE(), IDI_EXCLAMATION));
}

TEST_F(ModuleTest, TheStopIconIsRedWithAWhiteCross) {
    const std::uint32_t* pixels = nullptr;
    ASSERT_TRUE(platform::IconPixels(LoadIcon(HINSTANCE(), IDI_HAND), &pixels, nullptr, nullptr));
    // Painted pixels compare directly as 0xRRGGBB because their top byte is zero. Both samples lie
    // in row 15, at columns 15 and 5.
    EXPECT_EQ(pixels[15 * 32 + 15], 0xFFFFFFu) << "the cross meets in the middle";
    EXPECT_EQ(pixels[15 * 32 + 5], 0xFF0000u) << "red beside it";
}

TEST_F(ModuleTest, TheModuleHoldsNoIcons) {
    EXPECT_FALSE(LoadIcon(instance, IDI_APP));
    // Loading by name goes through another overload, which must fail for the module just as the id
    // does.
    EXPECT_FALSE(LoadIcon(instance, "ICON"));
    EXPECT_FALSE(LoadIcon(HINSTANCE(), IDI_APP));
    // The null icon is refused even though no output is asked for.
    EXPECT_FALSE(platform::IconPixels(HICON(), nullptr, nullptr, nullptr));
}

TEST_F(ModuleTest, DrawIconIntoAMemoryContextPaintsItsOpaquePixels) {
    HBITMAP bitmap = CreateBitmap(32, 32, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // Without this selection the context would still hold its 1 x 1 default bitmap, and Bit would
    // find nothing drawn.
    SelectObject(dc, bitmap);
    EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIcon(HINSTANCE(), IDI_HAND)));
    EXPECT_EQ(Bit(bitmap, 15, 15), 1) << "white cross";
    EXPECT_EQ(Bit(bitmap, 0, 0), 0) << "transparent corner unchanged";
    // The context is still good here, so the failure comes from the icon handle alone.
    EXPECT_FALSE(DrawIcon(dc, 0, 0, HICON::FromWord(0x7777)));
}

}  // namespace
