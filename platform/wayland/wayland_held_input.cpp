// The held module's side of the channel: the holder's records read and
// taken (outputs and their pools, the keymap, keys, modifiers, the pointer,
// buffers let go of), the count read told back, and the keys read with the
// keymap as the backend reads them (wayland_input.cpp).
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <vector>

#include "platform/constants.h"
#include "platform/core/backend.h"
#include "platform/keys/keysym_keys.h"
#include "platform/keys/xkbcommon_library.h"
#include "platform/wayland/wayland_held_module.h"

namespace wayland {
namespace {

using wayland_hold::Record;
using wayland_hold::ToHolder;
using wayland_hold::ToModule;

const keys::XkbcommonLibrary& Xkb() { return *keys::LoadXkbcommon(); }

int PlatformButtonOf(std::uint32_t button) {
    switch (button) {
    case BTN_LEFT: return 1;
    case BTN_RIGHT: return 3;
    default: return 2;
    }
}

}  // namespace

// Everything the holder has sent; with wait, first a sleep of up to
// timeout ms (-1: none) on the channel and the descriptors the core
// watches. False when the holder's greeting never came.
bool HeldModuleBackend::Read(bool wait, int timeout) {
    if (wait) {
        std::vector<pollfd> polled{pollfd{channel_, POLLIN, 0}};
        for (int fd : platform::WatchedDescriptors()) polled.push_back(pollfd{fd, POLLIN, 0});
        const int ready = poll(polled.data(), polled.size(), timeout);
        for (std::size_t i = 1; ready > 0 && i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            const int fd = polled[i].fd;
            Queue([fd](platform::EventSink& sink) { sink.OnDescriptorReady(fd); });
        }
        if (ready == 0 && read_ == 0) return false;
    }
    for (;;) {
        int fd = -1;
        bool closed = false;
        const std::optional<Record> record = wayland_hold::Receive(channel_, &fd, &closed);
        if (closed) HolderLost("the holder is gone");
        if (!record) break;
        ++read_;
        Take(*record, fd);
    }
    if (read_ != told_) {
        Record told;
        told.kind = static_cast<std::uint8_t>(ToHolder::Read);
        told.value[0] = read_;
        if (!wayland_hold::Send(channel_, told)) HolderLost("the holder does not listen");
        told_ = read_;
    }
    return read_ > 0;
}

void HeldModuleBackend::Take(const Record& record, int fd) {
    if (read_ == 1 && record.kind != static_cast<std::uint8_t>(ToModule::Hello)) HolderLost("the holder said no hello");
    switch (static_cast<ToModule>(record.kind)) {
    case ToModule::Hello:
        locked_ = record.flags != 0;
        carriedAttempts_ = record.value[0];
        carriedSinceMs_ = record.value[1];
        break;
    case ToModule::Output:
        TakeOutput(record, fd);
        fd = -1;
        break;
    case ToModule::OutputGone:
        for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
            if (it->id != record.output) continue;
            if (it->pool != nullptr) munmap(it->pool, it->poolBytes);
            outputs_.erase(it);
            Rescale();
            Queue([](platform::EventSink& sink) { sink.OnScreenChange(); });
            break;
        }
        break;
    case ToModule::Keymap:
        TakeKeymap(fd, record.value[0]);
        fd = -1;
        break;
    case ToModule::CursorPool:
        if (!arrow_.TakePool(fd)) HolderLost("cannot map the holder's pointer image");
        fd = -1;
        break;
    case ToModule::Key: TakeKey(record.value[0], record.flags != 0); break;
    case ToModule::Modifiers:
        if (keys_.state != nullptr) {
            Xkb().stateUpdateMask(keys_.state, record.value[0], record.value[1], record.value[2], 0, 0, record.value[3]);
        }
        break;
    case ToModule::Repeat:
        keys_.repeatRate = static_cast<int>(std::min<std::uint32_t>(record.value[0], 1000));
        keys_.repeatDelay = static_cast<int>(std::min<std::uint32_t>(record.value[1], 10000));
        break;
    case ToModule::Motion: {
        const platform::Point origin = Origin();
        pointer_ = platform::Point{static_cast<std::int32_t>(record.value[0]) - origin.x,
                                   static_cast<std::int32_t>(record.value[1]) - origin.y};
        if (record.flags != 0) break;  // the pointer came: no movement
        const platform::NativeWindow window = PointerTarget();
        const platform::Point at = pointer_;
        Queue([window, at](platform::EventSink& sink) { sink.OnMotion(window, at); });
        break;
    }
    case ToModule::Button: {
        const platform::NativeWindow window = PointerTarget();
        const platform::Point at = pointer_;
        const int button = PlatformButtonOf(record.value[0]);
        const bool down = record.flags != 0;
        Queue([window, at, button, down](platform::EventSink& sink) { sink.OnButton(window, button, down, at); });
        break;
    }
    case ToModule::Released:
        for (HeldOutput& output : outputs_) {
            if (output.id != record.output || output.serial != record.value[1] ||
                record.value[0] >= static_cast<std::uint32_t>(wayland_hold::kPoolBuffers)) {
                continue;
            }
            output.slots[record.value[0]].busy = false;
            output.gaveUp = false;
            // what could not be drawn while the compositor held both
            std::vector<platform::Rect> lost;
            lost.swap(output.lost);
            for (const platform::Rect& r : lost) Refresh(output, r);
        }
        break;
    default: HolderLost("the holder sent what is no record");
    }
    if (fd >= 0) close(fd);
}

// An output's new buffers: the old ones are let go of, and everything on it
// is drawn into the new ones.
void HeldModuleBackend::TakeOutput(const Record& record, int fd) {
    using wayland_hold::kLargestSide;
    const int width = static_cast<int>(record.value[1]), height = static_cast<int>(record.value[2]);
    const int scale120 = static_cast<int>(record.value[3]);
    const int logicalWidth = static_cast<int>(record.value[6] >> 16);
    const int logicalHeight = static_cast<int>(record.value[6] & 0xFFFF);
    if (fd < 0 || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
        scale120 < wayland_hold::kScaleUnit || scale120 > wayland_hold::kLargestScale || logicalWidth <= 0 ||
        logicalHeight <= 0 || logicalWidth > kLargestSide || logicalHeight > kLargestSide) {
        if (fd >= 0) close(fd);
        HolderLost("the holder sent an output it cannot have");
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 *
                              wayland_hold::kPoolBuffers;
    void* pool = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (pool == MAP_FAILED) HolderLost("cannot map the holder's buffers");
    auto found = std::find_if(outputs_.begin(), outputs_.end(), [&](const HeldOutput& o) { return o.id == record.output; });
    const bool known = found != outputs_.end();
    if (!known) {
        outputs_.push_back(HeldOutput{});
        found = outputs_.end() - 1;
        found->id = record.output;
    }
    HeldOutput& output = *found;
    const platform::Rect before = output.Logical();
    if (output.pool != nullptr) munmap(output.pool, output.poolBytes);
    output.pool = static_cast<std::uint32_t*>(pool);
    output.poolBytes = bytes;
    output.serial = record.value[0];
    output.width = width;
    output.height = height;
    output.scale120 = scale120;
    output.x = static_cast<std::int32_t>(record.value[4]);
    output.y = static_cast<std::int32_t>(record.value[5]);
    output.logicalWidth = logicalWidth;
    output.logicalHeight = logicalHeight;
    // what a buffer shows is not known (a module before this one drew it):
    // the one drawn in is painted whole, the other copies it
    for (int i = 0; i < wayland_hold::kPoolBuffers; ++i) {
        output.slots[i].busy = (record.flags & (1 << i)) != 0;
        output.slots[i].missing.clear();
    }
    output.back = output.slots[0].busy && !output.slots[1].busy ? 1 : 0;
    output.gaveUp = false;
    output.fresh.clear();
    output.lost.clear();
    const platform::Rect after = output.Logical();
    const bool moved = !known || before.left != after.left || before.top != after.top ||
                       before.right != after.right || before.bottom != after.bottom;
    const std::uint16_t id = output.id;
    Rescale();
    for (HeldOutput& o : outputs_)
        if (o.id == id) Refresh(o, ScreenOf(o));
    if (moved) Queue([](platform::EventSink& sink) { sink.OnScreenChange(); });
}

void HeldModuleBackend::TakeKeymap(int fd, std::uint32_t size) { wayland::TakeKeymap(keys_, fd, size); }

void HeldModuleBackend::TakeKey(std::uint32_t key, bool down) {
    if (keys_.state == nullptr || key > 0xFFFF) return;
    const platform::KeyEvent event = ReadKey(keys_, key, down, Now());
    const platform::NativeWindow target = KeyTarget();
    Queue([target, event](platform::EventSink& sink) { sink.OnKey(target, event); });
}

void HeldModuleBackend::RepeatDue() {
    std::uint32_t key = 0;
    if (wayland::RepeatDue(keys_, Now(), &key)) TakeKey(key, true);
}

bool HeldModuleBackend::CapsLockOn() { return wayland::CapsLockOn(keys_); }

// Every key belongs to the window that the core made active, as the
// holder's lock brings them all here.
platform::NativeWindow HeldModuleBackend::KeyTarget() const {
    if (active_ != 0 && std::find(stack_.begin(), stack_.end(), active_) != stack_.end()) return active_;
    return saver_;
}

// The arrow over a window that shows it (the dialogs), none over the
// saver: the window under the pointer says, as on the single-process lock.
void HeldModuleBackend::TellCursor() {
    const auto under = windows_.find(PointerTarget());
    const bool arrow = under != windows_.end() && !under->second.spec.hideCursor;
    // A cursor's buffer scale is whole: the one at or above the output's.
    const int scale = (DialogScale() + pixels::kScaleUnit - 1) / pixels::kScaleUnit;
    if (!arrow_.Show(channel_, arrow, scale)) HolderLost("the holder does not listen");
}

// The topmost window shown under the pointer.
platform::NativeWindow HeldModuleBackend::PointerTarget() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        auto found = windows_.find(*it);
        if (found == windows_.end()) continue;
        const platform::Rect& r = found->second.bounds;
        if (pointer_.x >= r.left && pointer_.x < r.right && pointer_.y >= r.top && pointer_.y < r.bottom) return *it;
    }
    return saver_;
}

}  // namespace wayland
