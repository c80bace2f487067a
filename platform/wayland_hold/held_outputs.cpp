// The outputs and what covers them. Each output has one surface, the
// lock's (or an overlay layer surface), and three buffers for the size and
// scale of the last configure acked: the two of the module's pool, that
// the module draws in and the session commits, and a black one of the
// session's own, shown until the module has drawn and whenever it is gone.
// A new size or scale makes new buffers, shows black at once and tells the
// module; a picture drawn for an older size is never committed. With a
// viewport the buffers are in the output's own pixels at the scale the
// compositor gives the surface, and the black one is a single pixel.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>
#include <cstdint>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "platform/wayland_hold/held_session.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace wayland_hold {
namespace {

constexpr const char* kNamespace = "scurrimps";

HeldOutput& Of(void* data) { return *static_cast<HeldOutput*>(data); }

void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
              int32_t) {
    if (Of(data).xdgOutput == nullptr) {
        Of(data).x = x;
        Of(data).y = y;
    }
}
void Mode(void*, wl_output*, std::uint32_t, int32_t, int32_t, int32_t) {}
void Done(void* data, wl_output*) { Of(data).session->OnOutputDone(Of(data)); }
void Scale(void* data, wl_output*, int32_t factor) { Of(data).scale = std::clamp(factor, 1, 8); }
void Name(void*, wl_output*, const char*) {}
void Description(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{Geometry, Mode, Done, Scale, Name, Description};

void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    Of(data).x = x;
    Of(data).y = y;
}
void LogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void XdgDone(void*, zxdg_output_v1*) {}
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener{LogicalPosition, LogicalSize, XdgDone, XdgName, XdgDescription};

void LockConfigure(void* data, ext_session_lock_surface_v1* lock, std::uint32_t serial, std::uint32_t width,
                   std::uint32_t height) {
    ext_session_lock_surface_v1_ack_configure(lock, serial);
    Of(data).session->OnConfigure(Of(data), static_cast<int>(width), static_cast<int>(height));
}
const ext_session_lock_surface_v1_listener kLockSurfaceListener{LockConfigure};

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    Of(data).session->OnConfigure(Of(data), static_cast<int>(width), static_cast<int>(height));
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) { Of(data).session->OnClosed(Of(data)); }
const zwlr_layer_surface_v1_listener kLayerListener{LayerConfigure, LayerClosed};

void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
    Of(data).session->OnFractionalScale(Of(data), static_cast<int>(std::min<std::uint32_t>(scale120, kLargestScale)));
}
const wp_fractional_scale_v1_listener kFractionalScaleListener{PreferredScale};

// A side in the buffer's pixels: the logical one times the scale, rounded
// half away from zero, as the fractional-scale protocol sizes a buffer.
int DevicePixels(int logical, int scale120) { return (logical * scale120 + kScaleUnit / 2) / kScaleUnit; }

void Released(void* data, wl_buffer*) {
    auto& buffer = *static_cast<HeldBuffer*>(data);
    buffer.output->session->OnReleased(buffer);
}
const wl_buffer_listener kBufferListener{Released};

// A memory file of bytes, zero-filled: black in XRGB. Its size sealed, so
// that the module cannot cut the compositor's reads short.
int MemoryFile(std::size_t bytes) {
    const int fd = memfd_create("scurrimps-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0 ||
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void HeldSession::AddOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
    if (outputs_.size() >= kMostOutputs) return;
    auto added = std::make_unique<HeldOutput>();
    added->session = this;
    added->id = nextOutputId_++;
    added->name = name;
    added->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 3)));
    wl_output_add_listener(added->output, &kOutputListener, added.get());
    for (int i = 0; i <= kPoolBuffers; ++i) {
        added->buffers[i].output = added.get();
        added->buffers[i].index = i;
    }
    WatchLogical(*added);
    outputs_.push_back(std::move(added));
}

void HeldSession::WatchLogical(HeldOutput& output) {
    if (outputManager_ == nullptr || output.xdgOutput != nullptr) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void HeldSession::OnGlobalRemoved(std::uint32_t name) {
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
        HeldOutput& output = **it;
        if (output.name != name) continue;
        Uncover(output);
        if (output.xdgOutput != nullptr) zxdg_output_v1_destroy(output.xdgOutput);
        wl_output_destroy(output.output);
        if (pointerOutput_ == &output) pointerOutput_ = nullptr;
        Record gone;
        gone.kind = static_cast<std::uint8_t>(ToModule::OutputGone);
        gone.output = output.id;
        Tell(gone);
        outputs_.erase(it);
        return;
    }
}

// Covered as soon as it is known while the lock holds; a new scale makes
// the picture anew at the configured size.
void HeldSession::OnOutputDone(HeldOutput& output) {
    output.done = true;
    if (!locking_) return;
    if (output.surface == nullptr) {
        Cover(output);
    } else if (output.configured && output.bufferScale != ScaleOf(output)) {
        Picture(output);
    }
}

// The compositor's fractional scale where it gives one, else the output's.
int HeldSession::ScaleOf(const HeldOutput& output) const {
    if (output.viewport != nullptr && output.fractionalScale >= kScaleUnit) return output.fractionalScale;
    return output.scale * kScaleUnit;
}

void HeldSession::OnFractionalScale(HeldOutput& output, int scale120) {
    if (scale120 < kScaleUnit || scale120 == output.fractionalScale) return;
    output.fractionalScale = scale120;
    if (output.configured && output.surface != nullptr && output.bufferScale != ScaleOf(output)) Picture(output);
}

void HeldSession::Cover(HeldOutput& output) {
    output.surface = wl_compositor_create_surface(compositor_);
    if (Viewports()) {
        output.viewport = wp_viewporter_get_viewport(viewporter_, output.surface);
        output.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScales_, output.surface);
        wp_fractional_scale_v1_add_listener(output.fractional, &kFractionalScaleListener, &output);
    }
    if (lock_ != nullptr) {
        output.lockSurface = ext_session_lock_v1_get_lock_surface(lock_, output.surface, output.output);
        ext_session_lock_surface_v1_add_listener(output.lockSurface, &kLockSurfaceListener, &output);
    } else {
        output.layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, output.surface, output.output,
                                                             ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kNamespace);
        zwlr_layer_surface_v1_add_listener(output.layer, &kLayerListener, &output);
        zwlr_layer_surface_v1_set_anchor(output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                           ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(output.layer, 1);
        wl_surface_commit(output.surface);
    }
}

void HeldSession::Uncover(HeldOutput& output) {
    FreeBuffers(output);
    if (output.lockSurface != nullptr) ext_session_lock_surface_v1_destroy(output.lockSurface);
    if (output.layer != nullptr) zwlr_layer_surface_v1_destroy(output.layer);
    if (output.fractional != nullptr) wp_fractional_scale_v1_destroy(output.fractional);
    if (output.viewport != nullptr) wp_viewport_destroy(output.viewport);
    if (output.surface != nullptr) wl_surface_destroy(output.surface);
    output.lockSurface = nullptr;
    output.layer = nullptr;
    output.fractional = nullptr;
    output.viewport = nullptr;
    output.fractionalScale = 0;
    output.surface = nullptr;
    output.configured = false;
}

// A layer surface the compositor took away (its output went, or it was
// refused): a new one, while the output is there.
void HeldSession::OnClosed(HeldOutput& output) {
    Uncover(output);
    if (locking_) Cover(output);
}

void HeldSession::OnConfigure(HeldOutput& output, int width, int height) {
    // a size left to the client: the output's, which the compositor gives
    // a lock surface anyway
    output.width = std::max(1, width);
    output.height = std::max(1, height);
    output.configured = true;
    Picture(output);
}

// What the surface shows after a configure: the same buffer while the size
// and scale stand, else black at once in new buffers. The configure was
// acked just before: this commit is the first of its size.
void HeldSession::Picture(HeldOutput& output) {
    const int scale = ScaleOf(output);
    const bool viewport = output.viewport != nullptr;
    const int width = viewport ? DevicePixels(output.width, scale) : output.width * output.scale;
    const int height = viewport ? DevicePixels(output.height, scale) : output.height * output.scale;
    if (output.pool >= 0 && output.bufferWidth == width && output.bufferHeight == height &&
        output.bufferScale == scale && output.shownWidth == output.width && output.shownHeight == output.height) {
        wl_surface_commit(output.surface);
        return;
    }
    FreeBuffers(output);
    // the surface's size is the viewport's from this commit on
    if (viewport) wp_viewport_set_destination(output.viewport, output.width, output.height);
    if (!MakeBuffers(output, width, height)) {
        // no memory for the picture: the surface keeps what it showed (at
        // the new size where a viewport stretches it), and the module has
        // nothing to draw in; a later configure tries again
        wl_surface_commit(output.surface);
        return;
    }
    output.serial = nextSerial_++;
    output.bufferWidth = width;
    output.bufferHeight = height;
    output.bufferScale = scale;
    output.shownWidth = output.width;
    output.shownHeight = output.height;
    if (!viewport) wl_surface_set_buffer_scale(output.surface, output.scale);
    ShowBlack(output);
    TellOutput(output);
}

void HeldSession::ShowBlack(HeldOutput& output) {
    HeldBuffer& black = output.buffers[kPoolBuffers];
    wl_surface_attach(output.surface, black.buffer, 0, 0);
    wl_surface_damage_buffer(output.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(output.surface);
    black.busy = true;
}

bool HeldSession::MakeBuffers(HeldOutput& output, int width, int height) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // a viewport stretches one black pixel over the whole output
    const int blackWidth = output.viewport != nullptr ? 1 : width;
    const int blackHeight = output.viewport != nullptr ? 1 : height;
    const std::size_t blackBytes = static_cast<std::size_t>(blackWidth) * static_cast<std::size_t>(blackHeight) * 4;
    const int pool = MemoryFile(bytes * kPoolBuffers);
    const int black = MemoryFile(blackBytes);
    if (pool < 0 || black < 0) {
        if (pool >= 0) close(pool);
        if (black >= 0) close(black);
        return false;
    }
    wl_shm_pool* shared = wl_shm_create_pool(shm_, pool, static_cast<int32_t>(bytes * kPoolBuffers));
    for (int i = 0; i < kPoolBuffers; ++i) {
        output.buffers[i].buffer = wl_shm_pool_create_buffer(shared, static_cast<int32_t>(bytes * i), width, height,
                                                             width * 4, WL_SHM_FORMAT_XRGB8888);
    }
    wl_shm_pool_destroy(shared);
    wl_shm_pool* own = wl_shm_create_pool(shm_, black, static_cast<int32_t>(blackBytes));
    output.buffers[kPoolBuffers].buffer = wl_shm_pool_create_buffer(own, 0, blackWidth, blackHeight, blackWidth * 4,
                                                                    WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(own);
    close(black);
    for (HeldBuffer& buffer : output.buffers) {
        buffer.busy = false;
        wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    }
    output.pool = pool;
    return true;
}

// The compositor keeps what a destroyed buffer showed until the next commit.
void HeldSession::FreeBuffers(HeldOutput& output) {
    output.damage.clear();
    for (HeldBuffer& buffer : output.buffers) {
        if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
        buffer.buffer = nullptr;
        buffer.busy = false;
    }
    if (output.pool >= 0) close(output.pool);
    output.pool = -1;
    output.bufferWidth = output.bufferHeight = output.bufferScale = 0;
    output.shownWidth = output.shownHeight = 0;
}

void HeldSession::TellOutput(const HeldOutput& output) {
    if (output.pool < 0) return;
    Record record;
    record.kind = static_cast<std::uint8_t>(ToModule::Output);
    record.output = output.id;
    for (int i = 0; i < kPoolBuffers; ++i)
        if (output.buffers[i].busy) record.flags |= static_cast<std::uint8_t>(1 << i);
    record.value[0] = output.serial;
    record.value[1] = static_cast<std::uint32_t>(output.bufferWidth);
    record.value[2] = static_cast<std::uint32_t>(output.bufferHeight);
    record.value[3] = static_cast<std::uint32_t>(output.bufferScale);
    record.value[4] = static_cast<std::uint32_t>(output.x);
    record.value[5] = static_cast<std::uint32_t>(output.y);
    record.value[6] = static_cast<std::uint32_t>(std::min(output.shownWidth, kLargestSide)) << 16 |
                      static_cast<std::uint32_t>(std::min(output.shownHeight, kLargestSide));
    Tell(record, output.pool);
}

void HeldSession::OnReleased(HeldBuffer& buffer) {
    buffer.busy = false;
    if (buffer.index >= kPoolBuffers) return;
    Record record;
    record.kind = static_cast<std::uint8_t>(ToModule::Released);
    record.output = buffer.output->id;
    record.value[0] = static_cast<std::uint32_t>(buffer.index);
    record.value[1] = buffer.output->serial;
    Tell(record);
}

namespace {

// Parts of one frame at most; more is a module that is not ours.
constexpr std::size_t kMostDamage = 64;

bool Inside(const HeldOutput& output, const Record& record) {
    const auto left = static_cast<std::int32_t>(record.value[2]), top = static_cast<std::int32_t>(record.value[3]);
    const auto right = static_cast<std::int32_t>(record.value[4]), bottom = static_cast<std::int32_t>(record.value[5]);
    return left >= 0 && top >= 0 && right <= output.bufferWidth && bottom <= output.bufferHeight && left < right &&
           top < bottom;
}

}  // namespace

// The output a picture is for, while the module's serial is its current one;
// nullptr for an output gone, or a size the module had not heard of yet.
HeldOutput* HeldSession::FrameOutput(const Record& record) {
    for (auto& candidate : outputs_) {
        if (candidate->id == record.output && candidate->pool >= 0 && record.value[1] == candidate->serial) {
            return candidate.get();
        }
    }
    return nullptr;
}

bool HeldSession::TakeDamage(const Record& record) {
    HeldOutput* output = FrameOutput(record);
    if (output == nullptr) return true;
    if (!Inside(*output, record) || output->damage.size() >= 4 * kMostDamage) return false;
    for (int i = 2; i < 6; ++i) output->damage.push_back(static_cast<std::int32_t>(record.value[i]));
    return true;
}

bool HeldSession::TakeFrame(const Record& record) {
    HeldOutput* output = FrameOutput(record);
    if (output == nullptr) return true;
    const std::uint32_t index = record.value[0];
    if (index >= static_cast<std::uint32_t>(kPoolBuffers) || output->buffers[index].busy || !Inside(*output, record)) {
        return false;
    }
    wl_surface_attach(output->surface, output->buffers[index].buffer, 0, 0);
    if (output->damage.empty()) {
        for (int i = 2; i < 6; ++i) output->damage.push_back(static_cast<std::int32_t>(record.value[i]));
    }
    for (std::size_t i = 0; i + 3 < output->damage.size(); i += 4) {
        const std::int32_t* r = &output->damage[i];
        wl_surface_damage_buffer(output->surface, r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }
    output->damage.clear();
    wl_surface_commit(output->surface);
    output->buffers[index].busy = true;
    return true;
}

void HeldSession::Blacken() {
    for (auto& output : outputs_)
        if (output->pool >= 0 && output->surface != nullptr) ShowBlack(*output);
    HideCursor();
}

void HeldSession::Greet() {
    for (auto& output : outputs_) TellOutput(*output);
    if (keymap_ >= 0) {
        Record keymap;
        keymap.kind = static_cast<std::uint8_t>(ToModule::Keymap);
        keymap.value[0] = keymapSize_;
        Tell(keymap, keymap_);
    }
    if (modifiers_.kind != 0) Tell(modifiers_);
    if (repeat_.kind != 0) Tell(repeat_);
    TellCursorPool();
}

HeldOutput* HeldSession::OutputOf(wl_surface* surface) {
    for (auto& output : outputs_)
        if (output->surface == surface && surface != nullptr) return output.get();
    return nullptr;
}

bool HeldSession::AllCovered() const {
    for (const auto& output : outputs_)
        if (output->done && (!output->configured || output->pool < 0)) return false;
    return true;
}

}  // namespace wayland_hold
