// The held module's drawing, against a holder played by the test: the
// outputs' pools in a memory file, the records on a socket pair. The saver
// draws straight into the buffer the compositor does not hold, under the
// dialogs; a buffer it holds is never drawn in; what a dialog uncovers is
// black and exposed for the saver; at a fractional scale the saver and a
// dialog meet on the same pixel edges.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/wayland/wayland_held_module.h"

namespace {

using wayland_hold::Record;
using wayland_hold::ToHolder;
using wayland_hold::ToModule;

constexpr platform::Color kWhite = 0xFFFFFF, kBlue = 0x0000FF, kRed = 0xFF0000;

struct Exposed {
    platform::NativeWindow window;
    platform::Rect area;
};

struct Sink final : platform::EventSink {
    std::vector<Exposed> exposed;
    void OnKey(platform::NativeWindow, const platform::KeyEvent&) override {}
    void OnButton(platform::NativeWindow, int, bool, platform::Point) override {}
    void OnMotion(platform::NativeWindow, platform::Point) override {}
    void OnExpose(platform::NativeWindow window, platform::Rect area) override { exposed.push_back({window, area}); }
    void OnFocus(platform::NativeWindow, bool) override {}
    void OnCloseRequest(platform::NativeWindow) override {}
    void OnResize(platform::NativeWindow, platform::Size) override {}
    void OnWindowLost(platform::NativeWindow) override {}
    void OnScreenChange() override {}
    void OnDescriptorReady(int) override {}
};

platform::WindowSpec Spec(platform::WindowRole role, platform::Rect bounds) {
    platform::WindowSpec spec;
    spec.role = role;
    spec.bounds = bounds;
    return spec;
}

// The holder's side: one output, its pool mapped here too.
class HeldModule : public ::testing::Test {
protected:
    void Open(int logicalWidth, int logicalHeight, int scale120) {
        width_ = (logicalWidth * scale120 + 60) / 120;
        height_ = (logicalHeight * scale120 + 60) / 120;
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
        holder_ = pair[0];
        module_ = pair[1];
        const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 4 * wayland_hold::kPoolBuffers;
        const int pool = memfd_create("held-module-test", MFD_CLOEXEC);
        ASSERT_EQ(ftruncate(pool, static_cast<off_t>(bytes)), 0);
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, pool, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        pool_ = static_cast<std::uint32_t*>(mapped);
        poolBytes_ = bytes;
        Record hello;
        hello.kind = static_cast<std::uint8_t>(ToModule::Hello);
        hello.flags = 1;
        ASSERT_TRUE(wayland_hold::Send(holder_, hello));
        Record output;
        output.kind = static_cast<std::uint8_t>(ToModule::Output);
        output.output = 1;
        output.value[0] = kSerial;
        output.value[1] = static_cast<std::uint32_t>(width_);
        output.value[2] = static_cast<std::uint32_t>(height_);
        output.value[3] = static_cast<std::uint32_t>(scale120);
        output.value[6] = static_cast<std::uint32_t>(logicalWidth) << 16 | static_cast<std::uint32_t>(logicalHeight);
        ASSERT_TRUE(wayland_hold::Send(holder_, output, pool));
        close(pool);
        ASSERT_TRUE(backend_.Open(module_));
        saver_ = backend_.CreateWindow(Spec(platform::WindowRole::Saver, {0, 0, logicalWidth, logicalHeight}));
        backend_.ShowWindow(saver_, true);
        Settle();
    }
    void TearDown() override {
        if (pool_ != nullptr) munmap(pool_, poolBytes_);
        if (holder_ >= 0) close(holder_);
        if (module_ >= 0) close(module_);
    }

    // The events due, and the frames drawn: the buffer the last one named.
    // As the compositor does, the buffer shown before is let go of once the
    // next is shown, unless letGo is false.
    std::optional<int> Settle(bool letGo = true) {
        backend_.Wait(sink_, backend_.Now());
        std::optional<int> framed;
        for (;;) {
            int fd = -1;
            bool closed = false;
            const std::optional<Record> record = wayland_hold::Receive(holder_, &fd, &closed);
            if (!record) break;
            if (record->kind != static_cast<std::uint8_t>(ToHolder::Frame)) continue;
            framed = static_cast<int>(record->value[0]);
            if (shown_ && *shown_ != *framed && letGo) Release(*shown_);
            shown_ = framed;
        }
        return framed;
    }
    void Release(int buffer) {
        Record released;
        released.kind = static_cast<std::uint8_t>(ToModule::Released);
        released.output = 1;
        released.value[0] = static_cast<std::uint32_t>(buffer);
        released.value[1] = kSerial;
        ASSERT_TRUE(wayland_hold::Send(holder_, released));
    }
    std::uint32_t Pixel(int buffer, int x, int y) const {
        return pool_[static_cast<std::size_t>(buffer) * width_ * height_ + static_cast<std::size_t>(y) * width_ + x];
    }
    platform::NativeWindow Dialog(platform::Rect bounds) {
        const platform::NativeWindow dialog = backend_.CreateWindow(Spec(platform::WindowRole::OverSaver, bounds));
        backend_.ShowWindow(dialog, true);
        return dialog;
    }
    void Fill(platform::NativeWindow window, platform::Rect area, platform::Color colour) {
        backend_.FillRect(window, area, colour, {0, 0, 10000, 10000});
    }

    static constexpr std::uint32_t kSerial = 7;
    wayland::HeldModuleBackend backend_;
    Sink sink_;
    platform::NativeWindow saver_ = 0;
    int holder_ = -1, module_ = -1;
    std::uint32_t* pool_ = nullptr;
    std::size_t poolBytes_ = 0;
    int width_ = 0, height_ = 0;
    std::optional<int> shown_;
};

TEST_F(HeldModule, SaverDrawsUnderDialogsAndNeverIntoAHeldBuffer) {
    Open(64, 48, 120);
    const platform::NativeWindow dialog = Dialog({16, 16, 48, 32});
    Fill(dialog, {0, 0, 32, 16}, kBlue);
    Fill(saver_, {0, 0, 64, 48}, kWhite);
    const std::optional<int> shown = Settle();
    ASSERT_TRUE(shown.has_value());
    const int first = *shown;
    EXPECT_EQ(Pixel(first, 0, 0), kWhite);
    EXPECT_EQ(Pixel(first, 20, 20), kBlue) << "the saver drew over the dialog";

    // the compositor holds the first: the other takes over, up to date
    Fill(saver_, {0, 0, 8, 8}, kRed);
    const int second = 1 - first;
    EXPECT_EQ(Pixel(first, 0, 0), kWhite) << "drawn into the buffer the compositor holds";
    EXPECT_EQ(Pixel(second, 0, 0), kRed);
    EXPECT_EQ(Pixel(second, 10, 10), kWhite);
    EXPECT_EQ(Pixel(second, 20, 20), kBlue);
    ASSERT_EQ(Settle(false), second);

    // both held: the drawing waits a moment, then is lost, and painted
    // again (black, and an expose for the saver) once one is let go of
    Fill(saver_, {56, 40, 64, 48}, kRed);
    EXPECT_EQ(Pixel(first, 60, 44), kWhite);
    EXPECT_EQ(Pixel(second, 60, 44), kWhite);
    sink_.exposed.clear();
    Release(first);
    ASSERT_EQ(Settle(), first);
    EXPECT_EQ(Pixel(first, 60, 44), 0u);
    EXPECT_EQ(Pixel(first, 0, 0), kRed) << "the buffer let go of was not brought up to date";
    bool exposed = false;
    for (const Exposed& e : sink_.exposed)
        exposed |= e.window == saver_ && e.area.left <= 56 && e.area.top <= 40 && e.area.right >= 64 && e.area.bottom >= 48;
    EXPECT_TRUE(exposed) << "the lost part was not exposed for the saver";
}

TEST_F(HeldModule, WhatADialogUncoversIsBlackAndExposedForTheSaver) {
    Open(64, 48, 120);
    Fill(saver_, {0, 0, 64, 48}, kWhite);
    const platform::NativeWindow dialog = Dialog({16, 16, 48, 32});
    Fill(dialog, {0, 0, 32, 16}, kBlue);
    const int shown = Settle().value_or(-1);
    ASSERT_GE(shown, 0);
    sink_.exposed.clear();
    backend_.ShowWindow(dialog, false);
    const int next = Settle().value_or(-1);
    ASSERT_EQ(next, 1 - shown);
    EXPECT_EQ(Pixel(next, 20, 20), 0u) << "the dialog's pixels stayed";
    EXPECT_EQ(Pixel(next, 0, 0), kWhite);
    ASSERT_EQ(sink_.exposed.size(), 1u);
    EXPECT_EQ(sink_.exposed[0].window, saver_);
    const platform::Rect area = sink_.exposed[0].area;
    EXPECT_EQ((std::vector<int>{area.left, area.top, area.right, area.bottom}), (std::vector<int>{16, 16, 48, 32}));
}

// At 1.5 a dialog at an odd place begins inside a device pixel's reach:
// its edges and the saver's beside it are the same, rounded halves away.
TEST_F(HeldModule, AtAFractionalScaleTheSaverAndADialogShareTheirEdges) {
    Open(40, 30, 180);
    ASSERT_EQ(width_, 60);
    Fill(saver_, {0, 0, 40, 30}, kWhite);
    const platform::NativeWindow dialog = Dialog({3, 3, 13, 13});
    Fill(dialog, {0, 0, 10, 10}, kBlue);
    const int shown = Settle().value_or(-1);
    ASSERT_GE(shown, 0);
    // 3 x 1.5 = 4.5: the dialog from pixel 5, 13 x 1.5 = 19.5: to 20
    const struct {
        int x;
        std::uint32_t colour;
    } row[] = {{4, kWhite}, {5, kBlue}, {19, kBlue}, {20, kWhite}};
    for (const auto& c : row) {
        EXPECT_EQ(Pixel(shown, c.x, 10), c.colour) << "x " << c.x;
        EXPECT_EQ(Pixel(shown, 10, c.x), c.colour) << "y " << c.x;
    }
    // the saver's cell beside the dialog ends on that same edge
    Fill(saver_, {2, 2, 3, 3}, kRed);
    const int next = Settle().value_or(-1);
    ASSERT_EQ(next, 1 - shown);
    EXPECT_EQ(Pixel(next, 3, 3), kRed);
    EXPECT_EQ(Pixel(next, 4, 4), kRed);
    EXPECT_EQ(Pixel(next, 5, 5), kBlue);
}

}  // namespace
