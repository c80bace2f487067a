// The pointer's image over the lock. The holder draws nothing of its own:
// the module draws the arrow into a pool that the holder made and sealed,
// and says when the pointer is over something that shows it (a dialog) and
// when it is not (the saver, which shows none). Every image is checked
// against the pool before the compositor sees it: a buffer that its scale
// does not divide would end the holder's connection.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include "platform/wayland_hold/held_session.h"

namespace wayland_hold {
namespace {

constexpr std::size_t kImageBytes = static_cast<std::size_t>(kCursorMostWidth) * kCursorMostHeight * 4;

// Zero-filled (all clear in ARGB), its size sealed.
int CursorPool() {
    const int fd = memfd_create("scurrimps-pointer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(kImageBytes * kCursorPoolImages)) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// The same pool for every module: one at a time draws in it.
void HeldSession::TellCursorPool() {
    if (cursor_.pool < 0) cursor_.pool = CursorPool();
    if (cursor_.pool < 0) return;  // no arrow then; the lock holds all the same
    if (cursor_.shared == nullptr) {
        cursor_.shared =
            wl_shm_create_pool(shm_, cursor_.pool, static_cast<int32_t>(kImageBytes * kCursorPoolImages));
    }
    Record record;
    record.kind = static_cast<std::uint8_t>(ToModule::CursorPool);
    Tell(record, cursor_.pool);
}

bool HeldSession::TakeCursor(const Record& record) {
    if (record.flags == 0) {
        HideCursor();
        return true;
    }
    const std::uint32_t image = record.value[0], width = record.value[1], height = record.value[2];
    const std::uint32_t scale = record.value[3], hotX = record.value[4], hotY = record.value[5];
    if (record.flags != 1 || image >= static_cast<std::uint32_t>(kCursorPoolImages) || scale < 1 ||
        scale > static_cast<std::uint32_t>(kCursorMostScale) || width < 1 || height < 1 ||
        width > static_cast<std::uint32_t>(kCursorMostWidth) || height > static_cast<std::uint32_t>(kCursorMostHeight) ||
        width % scale != 0 || height % scale != 0 || hotX >= width / scale || hotY >= height / scale) {
        return false;
    }
    if (cursor_.shared == nullptr) return true;  // no pool: no arrow
    if (cursor_.surface == nullptr) cursor_.surface = wl_compositor_create_surface(compositor_);
    // the buffer shown before may go now: the surface keeps its picture
    if (cursor_.buffer != nullptr) wl_buffer_destroy(cursor_.buffer);
    cursor_.buffer = wl_shm_pool_create_buffer(cursor_.shared, static_cast<int32_t>(kImageBytes * image),
                                               static_cast<int32_t>(width), static_cast<int32_t>(height),
                                               static_cast<int32_t>(width * 4), WL_SHM_FORMAT_ARGB8888);
    wl_surface_set_buffer_scale(cursor_.surface, static_cast<int32_t>(scale));
    wl_surface_attach(cursor_.surface, cursor_.buffer, 0, 0);
    wl_surface_damage_buffer(cursor_.surface, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height));
    wl_surface_commit(cursor_.surface);
    cursor_.arrow = true;
    cursor_.hotX = static_cast<int>(hotX);
    cursor_.hotY = static_cast<int>(hotY);
    ShowCursor();
    return true;
}

void HeldSession::CursorEntered(std::uint32_t serial) {
    cursor_.entered = true;
    cursor_.serial = serial;
    ShowCursor();
}

void HeldSession::ShowCursor() {
    if (devices_.Pointer() == nullptr || !cursor_.entered) return;
    if (cursor_.arrow && cursor_.buffer != nullptr) {
        wl_pointer_set_cursor(devices_.Pointer(), cursor_.serial, cursor_.surface, cursor_.hotX, cursor_.hotY);
    } else {
        wl_pointer_set_cursor(devices_.Pointer(), cursor_.serial, nullptr, 0, 0);
    }
}

void HeldSession::HideCursor() {
    if (!cursor_.arrow) return;
    cursor_.arrow = false;
    ShowCursor();
}

void HeldSession::ForgetCursor() {
    if (cursor_.buffer != nullptr) wl_buffer_destroy(cursor_.buffer);
    if (cursor_.surface != nullptr) wl_surface_destroy(cursor_.surface);
    if (cursor_.shared != nullptr) wl_shm_pool_destroy(cursor_.shared);
    if (cursor_.pool >= 0) close(cursor_.pool);
    cursor_ = HeldCursor{};
}

}  // namespace wayland_hold
