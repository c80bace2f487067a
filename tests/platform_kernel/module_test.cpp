// Registered modules and their dialog templates.
#include "kernel_fixture.h"
#include "platform/core/kernel/resources.h"
#include "platform/module.h"
#include "resources/resource_ids.h"

namespace {

using ModuleTest = KernelTest;

// The texts are 5 and 6 characters long, and the tests below expect these lengths as LoadString's
// results, so a changed text needs changed numbers there.
const StringResource kTestStrings[] = {{1, "first"}, {2, "second"}};
const DialogTemplate kTestDialogs[] = {
    {77, 0, 0, 0, 100, 50, "Test", "MS Sans Serif", 8, nullptr, 0},
};

// The count is a parameter of its own so that one array can serve two definitions of the same
// module: with count 1 the module has "first" only, with count 2 also "second".
ModuleDefinition TestModule(const StringResource* strings, std::size_t count) {
    return ModuleDefinition{"TESTMOD", "a test module", nullptr, strings, count,
                            nullptr,   0,               kTestDialogs, 1,
                            nullptr,   0};
}

TEST_F(ModuleTest, ModulesAreFoundByNameWithoutRegardToCase) {
    EXPECT_EQ(GetModuleHandle("DADARERU"), instance);
    EXPECT_EQ(GetModuleHandle("dadareru"), instance);
    EXPECT_FALSE(GetModuleHandle("PENWIN"));
    EXPECT_FALSE(GetModuleHandle(nullptr));
    EXPECT_EQ(GetProcAddress(instance, "SCREENSAVERPROC"), nullptr);
    // The handle of an unknown module tests false, and looking up a procedure through it must
    // still give nullptr.
    EXPECT_EQ(GetProcAddress(GetModuleHandle("PENWIN"), "RegisterPenApp"), nullptr);
}

TEST_F(ModuleTest, RegisteringAgainReplacesTheDefinition) {
    HINSTANCE test = RegisterModule(TestModule(kTestStrings, 2));
    ASSERT_TRUE(test);
    EXPECT_NE(test, instance);
    char buffer[16];
    EXPECT_EQ(LoadString(test, 2, buffer, sizeof buffer), 6);

    // The name is the same, so the handle stays the same while the string table shrinks: id 2 is
    // gone and id 1 still gives its 5 characters.
    EXPECT_EQ(RegisterModule(TestModule(kTestStrings, 1)), test);
    EXPECT_EQ(LoadString(test, 2, buffer, sizeof buffer), 0);
    EXPECT_EQ(LoadString(test, 1, buffer, sizeof buffer), 5);
}

TEST_F(ModuleTest, DialogTemplatesAreFoundByInstanceAndId) {
    HINSTANCE test = RegisterModule(TestModule(kTestStrings, 2));
    const DialogTemplate* found = platform::FindDialogTemplate(test, 77);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->caption, "Test");
    EXPECT_EQ(platform::FindDialogTemplate(test, 78), nullptr);
    // Template ids count per module, so 77 is unknown to the program's own instance.
    EXPECT_EQ(platform::FindDialogTemplate(instance, 77), nullptr);
    EXPECT_EQ(platform::FindDialogTemplate(HINSTANCE(), 77), nullptr);
    EXPECT_NE(platform::FindDialogTemplate(instance, IDD_CONFIGURE), nullptr);
}

}  // namespace
