// What the KERNEL tests share: a fresh headless platform per test, with the
// program's module registered.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/kernel.h"

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { instance = headless::Reset(ProgramModule()); }

    HINSTANCE instance;
};
