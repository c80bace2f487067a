// The message-filter hook chain and procedure instances.
#include <string>

#include "user_fixture.h"

namespace {

using Hooks = UserTest;

std::string calls;
// Each holds the procedure that was on top before its own was hooked, as SetWindowsHook returned
// it. DefHookProc takes its address to go on down the chain.
HHOOK belowA;
HHOOK belowB;
LRESULT answerOfA = 0;

LRESULT HookA(int code, WPARAM wParam, LPARAM lParam) {
    calls += "A";
    // A negative code is passed on without being handled; for other codes A answers itself and the
    // chain ends here.
    if (code < 0) return DefHookProc(code, wParam, lParam, &belowA);
    return answerOfA;
}

LRESULT HookB(int code, WPARAM wParam, LPARAM lParam) {
    calls += "B";
    return DefHookProc(code, wParam, lParam, &belowB);  // passes everything on
}

class HookChain : public Hooks {
protected:
    void SetUp() override {
        Hooks::SetUp();
        // The hook procedures share globals, whose values would otherwise carry over from one test
        // to the next.
        calls.clear();
        answerOfA = 0;
    }
};

TEST_F(HookChain, RunsFromTheTopAndPassesOnDown) {
    belowA = SetWindowsHook(WH_MSGFILTER, HookA);
    EXPECT_EQ(belowA, nullptr);
    belowB = SetWindowsHook(WH_MSGFILTER, HookB);
    EXPECT_EQ(belowB, HookA);
    EXPECT_EQ(headless::Counts().hooks, 2);

    MSG msg;
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(calls, "BA");
    // HookB returns what DefHookProc gives it, so the 1 from HookA travels back up to
    // CallMsgFilter.
    answerOfA = 1;
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX)) << "a hook further down consumed it";

    calls.clear();
    // A was hooked first, so belowA is null and there is nothing left to call.
    EXPECT_EQ(DefHookProc(-1, 0, 0, &belowA), 0) << "the end of the chain answers 0";
    EXPECT_EQ(calls, "");
}

TEST_F(HookChain, UnhookedProceduresAreNotCalledAnyMore) {
    belowA = SetWindowsHook(WH_MSGFILTER, HookA);
    belowB = SetWindowsHook(WH_MSGFILTER, HookB);
    // Removes A from beneath B: belowB was set to HookA, yet passing on from B no longer reaches
    // it.
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, HookA));
    MSG msg;
    CallMsgFilter(&msg, MSGF_DIALOGBOX);
    EXPECT_EQ(calls, "B");
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, HookB));
    EXPECT_FALSE(UnhookWindowsHook(WH_MSGFILTER, HookB));
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    EXPECT_EQ(headless::Counts().hooks, 0);
}

BOOL SomeDialogProc(HWND, UINT, WPARAM, LPARAM) { return false; }

TEST_F(Hooks, ProcedureInstancesAreTheProcedureAndAreCounted) {
    HOOKPROC hook = MakeProcInstance(HookA, instance);
    DLGPROC dialog = MakeProcInstance(SomeDialogProc, instance);
    EXPECT_EQ(hook, HookA);
    EXPECT_EQ(dialog, SomeDialogProc);
    EXPECT_EQ(headless::Counts().procInstances, 2);
    FreeProcInstance(hook);
    FreeProcInstance(dialog);
    // Freeing the same instance a second time leaves the count at 0 instead of taking it below.
    FreeProcInstance(dialog);
    EXPECT_EQ(headless::Counts().procInstances, 0);

    // The call made to fail returns null and adds nothing to the count.
    headless::FailOperation(headless::Operation::MakeProcInstance);
    EXPECT_EQ(MakeProcInstance(SomeDialogProc, instance), nullptr);
    EXPECT_EQ(headless::Counts().procInstances, 0);
}

}  // namespace
