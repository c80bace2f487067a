/*
 * Gives each test its own SaverSession, made in SetUp and destroyed in TearDown; StartPlatform
 * restarts that same session.
 */
#include "saver_fixture.h"

void SaverTest::SetUp() {
    dialog = nullptr;
    session_.emplace();
    ASSERT_TRUE(session_->Ready()) << "no temporary configuration directory";
    configDir = session_->ConfigDir();
}

void SaverTest::TearDown() { session_.reset(); }

void SaverTest::StartPlatform(int screenWidth, int screenHeight) {
    session_->Restart(screenWidth, screenHeight);
}
