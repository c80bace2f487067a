#include "tests/e2e_session_lock/test_compositor.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <stdexcept>

#include "ext-session-lock-v1-server-protocol.h"
#include "fractional-scale-v1-server-protocol.h"
#include "viewporter-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace test_compositor {
namespace {
// 6 where this libwayland's protocol lets a surface be told its buffer scale
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr int kCompositorVersion = 6;
#else
constexpr int kCompositorVersion = 4;
#endif
}  // namespace

long SurfaceView::PixelsOf(std::uint32_t colour) const {
    return std::count(pixels.begin(), pixels.end(), colour);
}

struct Surface {
    SurfaceView view;
    // a parent's subsurfaces, bottom to top: as the client last committed
    // it, and as it has asked since
    std::vector<Surface*> children;
    std::vector<Surface*> pendingChildren;
    // a lock surface's configures not yet acknowledged, and the size of the
    // last one that was
    struct Configure {
        std::uint32_t serial;
        int width, height;
    };
    std::vector<Configure> configures;
    bool acked = false;
    int ackedWidth = 0, ackedHeight = 0;
    wl_resource* pendingBuffer = nullptr;
    bool bufferAttached = false;
    long pendingDamage = 0;
    std::vector<wl_resource*> pendingFrames;
    int pendingX = 0, pendingY = 0;
    int pendingScale = 1;
    int pendingViewportWidth = 0, pendingViewportHeight = 0;
    wl_resource* viewport = nullptr;
    wl_resource* fractional = nullptr;
    int toldScale120 = 0;
    Surface* parentSurface = nullptr;
    wl_resource* lockSurface = nullptr;
    wl_resource* xdgSurface = nullptr;
    wl_resource* toplevel = nullptr;
    bool toplevelConfigured = false;
    Compositor::Impl* impl = nullptr;
};

struct OutputGlobal {
    Compositor::Impl* impl;
    int index;
    std::vector<wl_resource*> bound;
};

struct Compositor::Impl {
    Compositor* owner = nullptr;
    std::vector<std::unique_ptr<OutputGlobal>> outputGlobals;
    std::vector<wl_global*> outputGlobalHandles;
    std::vector<bool> outputGone;
    wl_display* display = nullptr;
    wl_event_loop* loop = nullptr;
    std::vector<OutputInfo> outputs;
    LockAnswer answer = LockAnswer::Lock;
    Offers offers;
    std::list<Surface> surfaces;
    std::vector<wl_resource*> keyboards;
    std::vector<wl_resource*> pointers;
    Surface* pointerFocus = nullptr;
    SurfaceView* cursor = nullptr;  // the pointer's image, as the client last set it
    int cursorSets = 0;
    wl_resource* lock = nullptr;
    Surface* keyboardFocus = nullptr;
    std::uint32_t serial = 1;
    std::string keymap;

    Surface* Of(wl_resource* surface) { return static_cast<Surface*>(wl_resource_get_user_data(surface)); }
    int OutputIndexOf(wl_resource* output) {
        return static_cast<int>(reinterpret_cast<std::intptr_t>(wl_resource_get_user_data(output)));
    }
    void MaybeLocked();
    void FocusKeyboard();
    void TellFractionalScales();
    void AddOutputGlobal(int index);
};

namespace {

Compositor::Impl& ImplOf(wl_resource* resource) {
    return *static_cast<Compositor::Impl*>(wl_resource_get_user_data(resource));
}

std::uint32_t Millis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

// --- regions: accepted and forgotten ---
void RegionAdd(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
const struct wl_region_interface kRegion = {DestroyResource, RegionAdd, RegionAdd};

// --- surfaces ---
void SurfaceAttach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    surface->pendingBuffer = buffer;
    surface->bufferAttached = true;
}
void SurfaceDamage(wl_client*, wl_resource* resource, int32_t, int32_t, int32_t width, int32_t height) {
    static_cast<Surface*>(wl_resource_get_user_data(resource))->pendingDamage += static_cast<long>(width) * height;
}
void SurfaceFrame(wl_client* client, wl_resource* resource, std::uint32_t id) {
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    static_cast<Surface*>(wl_resource_get_user_data(resource))->pendingFrames.push_back(callback);
}
void SurfaceRegion(wl_client*, wl_resource*, wl_resource*) {}
// As sway checks a lock surface's commit: never before the first
// configure is acknowledged, never without a buffer, and always of the size
// of the last configure acknowledged, a commit without a new buffer too.
bool LockCommitRefused(Surface& surface) {
    if (surface.lockSurface == nullptr) return false;
    int width = surface.view.width, height = surface.view.height;
    if (surface.bufferAttached) {
        wl_shm_buffer* shm = surface.pendingBuffer != nullptr ? wl_shm_buffer_get(surface.pendingBuffer) : nullptr;
        width = shm != nullptr ? wl_shm_buffer_get_width(shm) : 0;
        height = shm != nullptr ? wl_shm_buffer_get_height(shm) : 0;
    }
    const int scale = std::max(1, surface.pendingScale);
    // a viewport's destination is the surface's size, whatever its buffer's
    if (surface.pendingViewportWidth > 0) {
        width = surface.pendingViewportWidth * scale;
        height = surface.pendingViewportHeight * scale;
    }
    if (!surface.acked) {
        wl_resource_post_error(surface.lockSurface, EXT_SESSION_LOCK_SURFACE_V1_ERROR_COMMIT_BEFORE_FIRST_ACK,
                               "lock surface committed before its first configure was acknowledged");
    } else if (width == 0 || height == 0) {
        wl_resource_post_error(surface.lockSurface, EXT_SESSION_LOCK_SURFACE_V1_ERROR_NULL_BUFFER,
                               "lock surface committed without a buffer");
    } else if (width / scale != surface.ackedWidth || height / scale != surface.ackedHeight) {
        wl_resource_post_error(surface.lockSurface, EXT_SESSION_LOCK_SURFACE_V1_ERROR_DIMENSIONS_MISMATCH,
                               "committed surface dimensions do not match last acked configure");
    } else {
        return false;
    }
    ++surface.view.refusedCommits;
    return true;
}

void SurfaceCommit(wl_client*, wl_resource* resource) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (LockCommitRefused(*surface)) return;
    // the subsurfaces' order and places are the parent's state
    surface->children = surface->pendingChildren;
    for (Surface* child : surface->children) {
        child->view.x = child->pendingX;
        child->view.y = child->pendingY;
    }
    if (surface->bufferAttached && surface->pendingBuffer != nullptr) {
        wl_shm_buffer* shm = wl_shm_buffer_get(surface->pendingBuffer);
        if (shm != nullptr) {
            wl_shm_buffer_begin_access(shm);
            const int width = wl_shm_buffer_get_width(shm);
            const int height = wl_shm_buffer_get_height(shm);
            const int stride = wl_shm_buffer_get_stride(shm);
            const auto* data = static_cast<const std::uint8_t*>(wl_shm_buffer_get_data(shm));
            surface->view.width = width;
            surface->view.height = height;
            if (surface->pendingViewportWidth == 0 &&
                (width % surface->pendingScale != 0 || height % surface->pendingScale != 0))
                ++surface->view.buffersNotOfScale;
            surface->view.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                for (int x = 0; x < width; ++x)
                    surface->view.pixels[static_cast<std::size_t>(y * width + x)] = row[x] & 0xFFFFFF;
            }
            wl_shm_buffer_end_access(shm);
        }
        // copied: the client may draw in it again
        wl_buffer_send_release(surface->pendingBuffer);
    }
    surface->view.bufferScale = surface->pendingScale;
    surface->view.viewportWidth = surface->pendingViewportWidth;
    surface->view.viewportHeight = surface->pendingViewportHeight;
    surface->bufferAttached = false;
    surface->pendingBuffer = nullptr;
    surface->view.damagedAreas.push_back(surface->pendingDamage);
    surface->pendingDamage = 0;
    ++surface->view.commits;
    for (wl_resource* callback : surface->pendingFrames) {
        wl_callback_send_done(callback, Millis());
        wl_resource_destroy(callback);
    }
    surface->pendingFrames.clear();
    // a toplevel's first commit asks for its first configure
    if (surface->toplevel != nullptr && !surface->toplevelConfigured) {
        surface->toplevelConfigured = true;
        wl_array states;
        wl_array_init(&states);
        xdg_toplevel_send_configure(surface->toplevel, 0, 0, &states);
        wl_array_release(&states);
        xdg_surface_send_configure(surface->xdgSurface, surface->impl->serial++);
    }
    surface->impl->MaybeLocked();
    // shown on its output from its first picture: told the output's scale
    surface->impl->TellFractionalScales();
}
void SurfaceTransform(wl_client*, wl_resource*, int32_t) {}
void SurfaceScale(wl_client*, wl_resource* resource, int32_t scale) {
    static_cast<Surface*>(wl_resource_get_user_data(resource))->pendingScale = scale;
}
void SurfaceOffset(wl_client*, wl_resource*, int32_t, int32_t) {}
const struct wl_surface_interface kSurface = {DestroyResource, SurfaceAttach,   SurfaceDamage,    SurfaceFrame,
                                              SurfaceRegion,   SurfaceRegion,   SurfaceCommit,    SurfaceTransform,
                                              SurfaceScale,    SurfaceDamage,   SurfaceOffset};

// A subsurface, or its surface, gone: it leaves its parent's stack.
void LeaveParent(Surface& child) {
    if (child.view.parent == nullptr) return;
    Surface& parent = *child.parentSurface;
    std::erase(parent.children, &child);
    std::erase(parent.pendingChildren, &child);
}

void SurfaceGone(wl_resource* resource) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    surface->view.destroyed = true;
    surface->view.resource = nullptr;
    LeaveParent(*surface);
    for (wl_resource* callback : surface->pendingFrames) wl_resource_destroy(callback);
    surface->pendingFrames.clear();
    if (surface->impl->keyboardFocus == surface) surface->impl->keyboardFocus = nullptr;
    if (surface->impl->pointerFocus == surface) surface->impl->pointerFocus = nullptr;
}

void CreateSurface(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Compositor::Impl& impl = ImplOf(resource);
    Surface& surface = impl.surfaces.emplace_back();
    surface.impl = &impl;
    surface.view.resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface.view.resource, &kSurface, &surface, SurfaceGone);
}
void CreateRegion(wl_client* client, wl_resource* resource, std::uint32_t id) {
    wl_resource* region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
}
const struct wl_compositor_interface kCompositor = {CreateSurface, CreateRegion};

void BindCompositor(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kCompositor, data, nullptr);
}

// --- subsurfaces ---
void SubsurfacePosition(wl_client*, wl_resource* resource, int32_t x, int32_t y) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    surface->pendingX = x;
    surface->pendingY = y;
}
// Placed just above (or below) a sibling, or the parent: the bottom of the
// stack (or, below the parent, shown under it: not done by the program).
void Place(wl_resource* resource, wl_resource* siblingResource, bool above) {
    auto* child = static_cast<Surface*>(wl_resource_get_user_data(resource));
    Surface& parent = *child->parentSurface;
    auto* sibling = static_cast<Surface*>(wl_resource_get_user_data(siblingResource));
    std::vector<Surface*>& stack = parent.pendingChildren;
    if (sibling != &parent && std::find(stack.begin(), stack.end(), sibling) == stack.end()) {
        wl_resource_post_error(resource, WL_SUBSURFACE_ERROR_BAD_SURFACE, "placed beside a surface that is no sibling");
        return;
    }
    std::erase(stack, child);
    auto at = sibling == &parent ? stack.begin() : std::find(stack.begin(), stack.end(), sibling) + (above ? 1 : 0);
    stack.insert(at, child);
}
void SubsurfaceAbove(wl_client*, wl_resource* resource, wl_resource* sibling) { Place(resource, sibling, true); }
void SubsurfaceBelow(wl_client*, wl_resource* resource, wl_resource* sibling) { Place(resource, sibling, false); }
void SubsurfaceMode(wl_client*, wl_resource*) {}
const struct wl_subsurface_interface kSubsurface = {DestroyResource, SubsurfacePosition, SubsurfaceAbove,
                                                    SubsurfaceBelow, SubsurfaceMode,     SubsurfaceMode};
void SubsurfaceGone(wl_resource* resource) { LeaveParent(*static_cast<Surface*>(wl_resource_get_user_data(resource))); }

void GetSubsurface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surface,
                   wl_resource* parent) {
    wl_resource* sub = wl_resource_create(client, &wl_subsurface_interface, 1, id);
    auto* child = static_cast<Surface*>(wl_resource_get_user_data(surface));
    child->parentSurface = static_cast<Surface*>(wl_resource_get_user_data(parent));
    child->view.parent = &child->parentSurface->view;
    // a new subsurface is the topmost of its siblings from the parent's next commit
    child->parentSurface->pendingChildren.push_back(child);
    wl_resource_set_implementation(sub, &kSubsurface, child, SubsurfaceGone);
    static_cast<void>(resource);
}
const struct wl_subcompositor_interface kSubcompositor = {DestroyResource, GetSubsurface};

void BindSubcompositor(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_subcompositor_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kSubcompositor, data, nullptr);
}

// --- viewports: a surface's size, its buffer of any size ---
void ViewportSource(wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {}
void ViewportDestination(wl_client*, wl_resource* resource, int32_t width, int32_t height) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface == nullptr) return;
    if ((width <= 0 || height <= 0) && (width != -1 || height != -1)) {
        wl_resource_post_error(resource, WP_VIEWPORT_ERROR_BAD_VALUE, "a destination of no size");
        return;
    }
    surface->pendingViewportWidth = width > 0 ? width : 0;
    surface->pendingViewportHeight = height > 0 ? height : 0;
}
const struct wp_viewport_interface kViewport = {DestroyResource, ViewportSource, ViewportDestination};
void ViewportGone(wl_resource* resource) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface == nullptr) return;
    surface->viewport = nullptr;
    surface->pendingViewportWidth = surface->pendingViewportHeight = 0;
}
void GetViewport(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surfaceResource) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(surfaceResource));
    if (surface->viewport != nullptr) {
        wl_resource_post_error(resource, WP_VIEWPORTER_ERROR_VIEWPORT_EXISTS, "the surface has a viewport");
        return;
    }
    surface->viewport = wl_resource_create(client, &wp_viewport_interface, 1, id);
    wl_resource_set_implementation(surface->viewport, &kViewport, surface, ViewportGone);
}
const struct wp_viewporter_interface kViewporter = {DestroyResource, GetViewport};
void BindViewporter(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wp_viewporter_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kViewporter, data, nullptr);
}

// --- fractional scales: each surface told its output's ---
const struct wp_fractional_scale_v1_interface kFractionalScale = {DestroyResource};
void FractionalScaleGone(wl_resource* resource) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface != nullptr) surface->fractional = nullptr;
}
void GetFractionalScale(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surfaceResource) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(surfaceResource));
    if (surface->fractional != nullptr) {
        wl_resource_post_error(resource, WP_FRACTIONAL_SCALE_MANAGER_V1_ERROR_FRACTIONAL_SCALE_EXISTS,
                               "the surface has a fractional scale");
        return;
    }
    surface->fractional = wl_resource_create(client, &wp_fractional_scale_v1_interface, 1, id);
    wl_resource_set_implementation(surface->fractional, &kFractionalScale, surface, FractionalScaleGone);
    surface->toldScale120 = 0;
}
const struct wp_fractional_scale_manager_v1_interface kFractionalScales = {DestroyResource, GetFractionalScale};
void BindFractionalScales(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wp_fractional_scale_manager_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kFractionalScales, data, nullptr);
}

// --- outputs: two, side by side ---
const struct wl_output_interface kOutput = {DestroyResource};

void OutputGone(wl_resource* resource);

// Its place, mode (in its own pixels, before the transform) and scale, and "done".
void SendOutput(wl_resource* resource, const OutputInfo& info) {
    wl_output_send_geometry(resource, info.x, info.y, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "test",
                            info.rotated ? WL_OUTPUT_TRANSFORM_90 : WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, info.width, info.height, 60000);
    if (wl_resource_get_version(resource) >= 2) {
        wl_output_send_scale(resource, info.scale);
        wl_output_send_done(resource);
    }
}

void BindOutput(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    auto* global = static_cast<OutputGlobal*>(data);
    const OutputInfo& info = global->impl->outputs[static_cast<std::size_t>(global->index)];
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kOutput, reinterpret_cast<void*>(static_cast<std::intptr_t>(global->index)),
                                   OutputGone);
    global->bound.push_back(resource);
    SendOutput(resource, info);
}

// the output's global may outlive its resources, and they it
std::vector<OutputGlobal*> liveOutputGlobals;
void OutputGone(wl_resource* resource) {
    for (OutputGlobal* global : liveOutputGlobals) std::erase(global->bound, resource);
}

// --- the seat: a keyboard that the test types on, and a pointer ---
const struct wl_keyboard_interface kKeyboard = {DestroyResource};
void SetCursor(wl_client*, wl_resource* resource, std::uint32_t, wl_resource* surface, int32_t, int32_t) {
    Compositor::Impl& impl = ImplOf(resource);
    ++impl.cursorSets;
    impl.cursor = surface != nullptr ? &impl.Of(surface)->view : nullptr;
}
const struct wl_pointer_interface kPointer = {SetCursor, DestroyResource};

void KeyboardGone(wl_resource* resource) {
    Compositor::Impl& impl = ImplOf(resource);
    std::erase(impl.keyboards, resource);
}

void GetKeyboard(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Compositor::Impl& impl = ImplOf(resource);
    wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(keyboard, &kKeyboard, &impl, KeyboardGone);
    impl.keyboards.push_back(keyboard);
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const std::size_t size = impl.keymap.size() + 1;
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0 &&
        write(fd, impl.keymap.c_str(), size) == static_cast<ssize_t>(size)) {
        wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
    }
    if (fd >= 0) close(fd);
    if (wl_resource_get_version(keyboard) >= 4) wl_keyboard_send_repeat_info(keyboard, 0, 0);
}
void PointerGone(wl_resource* resource) {
    Compositor::Impl& impl = ImplOf(resource);
    std::erase(impl.pointers, resource);
}

void GetPointer(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Compositor::Impl& impl = ImplOf(resource);
    wl_resource* pointer = wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(pointer, &kPointer, &impl, PointerGone);
    impl.pointers.push_back(pointer);
}
void GetTouch(wl_client*, wl_resource*, std::uint32_t) {}
const struct wl_seat_interface kSeat = {GetPointer, GetKeyboard, GetTouch, DestroyResource};

void BindSeat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kSeat, data, nullptr);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_POINTER);
}

// --- the session lock ---
void LockSurfaceAck(wl_client*, wl_resource* resource, std::uint32_t serial) {
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    auto sent = std::find_if(surface->configures.begin(), surface->configures.end(),
                             [serial](const Surface::Configure& c) { return c.serial == serial; });
    if (sent == surface->configures.end()) {
        wl_resource_post_error(resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_INVALID_SERIAL, "no configure of that serial");
        return;
    }
    surface->view.ackedSerial = serial;
    surface->acked = true;
    surface->ackedWidth = sent->width;
    surface->ackedHeight = sent->height;
    // this one and every one before it are answered
    surface->configures.erase(surface->configures.begin(), sent + 1);
}

// A configure of the lock surface to its output's logical size.
void ConfigureLockSurface(Compositor::Impl& impl, Surface& surface) {
    const OutputInfo& info = impl.outputs[static_cast<std::size_t>(surface.view.output)];
    const int scale120 = info.scale120 > 0 ? info.scale120 : 120 * std::max(1, info.scale);
    const int width = ((info.rotated ? info.height : info.width) * 120 + scale120 / 2) / scale120;
    const int height = ((info.rotated ? info.width : info.height) * 120 + scale120 / 2) / scale120;
    surface.view.configureSerial = impl.serial++;
    surface.configures.push_back({surface.view.configureSerial, width, height});
    ext_session_lock_surface_v1_send_configure(surface.lockSurface, surface.view.configureSerial,
                                               static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}
const struct ext_session_lock_surface_v1_interface kLockSurface = {DestroyResource, LockSurfaceAck};
void LockSurfaceGone(wl_resource* resource) {
    static_cast<Surface*>(wl_resource_get_user_data(resource))->lockSurface = nullptr;
}

void GetLockSurface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surfaceResource,
                    wl_resource* output) {
    Compositor::Impl& impl = ImplOf(resource);
    wl_resource* lockSurface = wl_resource_create(client, &ext_session_lock_surface_v1_interface, 1, id);
    Surface* surface = impl.Of(surfaceResource);
    wl_resource_set_implementation(lockSurface, &kLockSurface, surface, LockSurfaceGone);
    surface->lockSurface = lockSurface;
    surface->view.lockSurface = true;
    surface->view.output = impl.OutputIndexOf(output);
    ConfigureLockSurface(impl, *surface);
}
void UnlockAndDestroy(wl_client*, wl_resource* resource) {
    Compositor::Impl& impl = ImplOf(resource);
    impl.owner->RecordOfLock().unlockAsked = true;
    wl_resource_destroy(resource);
}
const struct ext_session_lock_v1_interface kLock = {DestroyResource, GetLockSurface, UnlockAndDestroy};

void LockGone(wl_resource* resource) {
    Compositor::Impl& impl = ImplOf(resource);
    impl.owner->RecordOfLock().destroyed = true;
    if (impl.lock == resource) impl.lock = nullptr;
}

void Lock(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Compositor::Impl& impl = ImplOf(resource);
    wl_resource* lock = wl_resource_create(client, &ext_session_lock_v1_interface, 1, id);
    wl_resource_set_implementation(lock, &kLock, &impl, LockGone);
    Compositor::LockRecord& record = impl.owner->RecordOfLock();
    record.asked = true;
    record.lockedSent = false;
    record.finishedSent = false;
    ++record.locks;
    impl.lock = lock;
    if (impl.answer == LockAnswer::Refuse) {
        ext_session_lock_v1_send_finished(lock);
        impl.owner->RecordOfLock().finishedSent = true;
    }
}
const struct ext_session_lock_manager_v1_interface kLockManager = {DestroyResource, Lock};

void BindLockManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &ext_session_lock_manager_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kLockManager, data, nullptr);
}

// --- xdg-shell: toplevels, undecorated, that may ask to be moved ---
Surface& SurfaceOfRole(wl_resource* resource) { return *static_cast<Surface*>(wl_resource_get_user_data(resource)); }
void Ignore(wl_client*, wl_resource*) {}
void IgnoreResource(wl_client*, wl_resource*, wl_resource*) {}
void IgnoreSize(wl_client*, wl_resource*, int32_t, int32_t) {}
void IgnoreString(wl_client*, wl_resource*, const char*) {}
void ToplevelTitle(wl_client*, wl_resource* resource, const char* title) { SurfaceOfRole(resource).view.title = title; }
void ToplevelMenu(wl_client*, wl_resource*, wl_resource*, std::uint32_t, int32_t, int32_t) {}
void ToplevelMove(wl_client*, wl_resource* resource, wl_resource*, std::uint32_t serial) {
    SurfaceOfRole(resource).view.drags.push_back({serial, 0});
}
void ToplevelResize(wl_client*, wl_resource* resource, wl_resource*, std::uint32_t serial, std::uint32_t edges) {
    SurfaceOfRole(resource).view.drags.push_back({serial, edges});
}
const struct xdg_toplevel_interface kToplevel = {
    DestroyResource, IgnoreResource, ToplevelTitle, IgnoreString, ToplevelMenu, ToplevelMove,   ToplevelResize,
    IgnoreSize,      IgnoreSize,     Ignore,        Ignore,       IgnoreResource, Ignore,       Ignore};
void ToplevelGone(wl_resource* resource) { SurfaceOfRole(resource).toplevel = nullptr; }

void GetToplevel(wl_client* client, wl_resource* resource, std::uint32_t id) {
    Surface& surface = SurfaceOfRole(resource);
    surface.toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface.toplevel, &kToplevel, &surface, ToplevelGone);
    surface.view.toplevel = true;
}
void GetPopup(wl_client*, wl_resource*, std::uint32_t, wl_resource*, wl_resource*) {}
void WindowGeometry(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
void AckConfigure(wl_client*, wl_resource*, std::uint32_t) {}
const struct xdg_surface_interface kXdgSurface = {DestroyResource, GetToplevel, GetPopup, WindowGeometry, AckConfigure};
void XdgSurfaceGone(wl_resource* resource) { SurfaceOfRole(resource).xdgSurface = nullptr; }

void CreatePositioner(wl_client*, wl_resource*, std::uint32_t) {}
void GetXdgSurface(wl_client* client, wl_resource* resource, std::uint32_t id, wl_resource* surfaceResource) {
    Surface* surface = static_cast<Surface*>(wl_resource_get_user_data(surfaceResource));
    surface->xdgSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->xdgSurface, &kXdgSurface, surface, XdgSurfaceGone);
}
void Pong(wl_client*, wl_resource*, std::uint32_t) {}
const struct xdg_wm_base_interface kWmBase = {DestroyResource, CreatePositioner, GetXdgSurface, Pong};

void BindWmBase(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &kWmBase, data, nullptr);
}

std::string Keymap() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = context != nullptr ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                            : nullptr;
    std::string text;
    if (keymap != nullptr) {
        char* made = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        if (made != nullptr) text = made;
        std::free(made);
        xkb_keymap_unref(keymap);
    }
    if (context != nullptr) xkb_context_unref(context);
    if (text.empty()) throw std::runtime_error("no keymap: is xkb-data installed?");
    return text;
}

}  // namespace

// "locked" once the lock has a surface with a picture on every output.
void Compositor::Impl::MaybeLocked() {
    if (lock == nullptr || owner->Lock().lockedSent || owner->Lock().finishedSent) return;
    if (answer == LockAnswer::Silent) return;
    std::vector<bool> covered = outputGone;
    for (const Surface& surface : surfaces) {
        if (surface.view.lockSurface && !surface.view.destroyed && !surface.view.pixels.empty() &&
            surface.view.ackedSerial == surface.view.configureSerial)
            covered[static_cast<std::size_t>(surface.view.output)] = true;
    }
    if (std::find(covered.begin(), covered.end(), false) != covered.end()) return;
    ext_session_lock_v1_send_locked(lock);
    owner->RecordOfLock().lockedSent = true;
}

// A surface shown on an output (a subsurface on its parent's) is told that
// output's scale in 120ths when it changes, as sway tells it on entering.
void Compositor::Impl::TellFractionalScales() {
    for (Surface& surface : surfaces) {
        if (surface.fractional == nullptr || surface.view.destroyed) continue;
        const Surface* shown = &surface;
        while (shown->parentSurface != nullptr) shown = shown->parentSurface;
        if (!shown->view.lockSurface || shown->view.output < 0 ||
            outputGone[static_cast<std::size_t>(shown->view.output)])
            continue;
        const OutputInfo& info = outputs[static_cast<std::size_t>(shown->view.output)];
        const int scale120 = info.scale120 > 0 ? info.scale120 : 120 * std::max(1, info.scale);
        if (scale120 == surface.toldScale120) continue;
        surface.toldScale120 = scale120;
        surface.view.toldFractionalScale = true;
        wp_fractional_scale_v1_send_preferred_scale(surface.fractional, static_cast<std::uint32_t>(scale120));
    }
}

// The keyboard goes to the lock surface of the first output there is, as a
// locking compositor gives it; without a lock, to the newest toplevel.
void Compositor::Impl::FocusKeyboard() {
    if (keyboardFocus != nullptr && (lock != nullptr || !keyboardFocus->view.toplevel)) return;
    int first = 0;
    while (first < static_cast<int>(outputGone.size()) && outputGone[static_cast<std::size_t>(first)]) ++first;
    Surface* target = nullptr;
    for (Surface& surface : surfaces) {
        if (surface.view.destroyed) continue;
        if (surface.view.lockSurface && surface.view.output == first) {
            target = &surface;
            break;
        }
        if (surface.view.toplevel && lock == nullptr) target = &surface;
    }
    if (target != nullptr && target != keyboardFocus) {
        Surface& surface = *target;
        if (keyboardFocus != nullptr && keyboardFocus->view.resource != nullptr)
            for (wl_resource* keyboard : keyboards) wl_keyboard_send_leave(keyboard, serial++, keyboardFocus->view.resource);
        keyboardFocus = &surface;
        wl_array keys;
        wl_array_init(&keys);
        for (wl_resource* keyboard : keyboards) {
            if (wl_resource_get_client(keyboard) != wl_resource_get_client(surface.view.resource)) continue;
            wl_keyboard_send_enter(keyboard, serial++, surface.view.resource, &keys);
            wl_keyboard_send_modifiers(keyboard, serial++, 0, 0, 0, 0);
        }
        wl_array_release(&keys);
    }
}

void Compositor::Impl::AddOutputGlobal(int index) {
    outputGlobals.push_back(std::make_unique<OutputGlobal>(OutputGlobal{this, index, {}}));
    liveOutputGlobals.push_back(outputGlobals.back().get());
    outputGlobalHandles.push_back(wl_global_create(display, &wl_output_interface, 3, outputGlobals.back().get(), BindOutput));
    outputGone.push_back(false);
}

Compositor::Compositor(std::vector<OutputInfo> outputs, LockAnswer answer, Offers offers)
    : impl_(std::make_unique<Impl>()) {
    char dir[] = "/tmp/scurrimps-compositor.XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("no runtime directory");
    runtimeDir_ = dir;
    impl_->owner = this;
    impl_->outputs = std::move(outputs);
    impl_->answer = answer;
    impl_->offers = offers;
    impl_->keymap = Keymap();
    impl_->display = wl_display_create();
    impl_->loop = wl_display_get_event_loop(impl_->display);
    socketName_ = "wayland-test";
    const std::string path = runtimeDir_ + "/" + socketName_;
    // libwayland-server puts its socket in XDG_RUNTIME_DIR
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    const int added = wl_display_add_socket(impl_->display, socketName_.c_str());
    if (previous != nullptr) {
        setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    if (added != 0) throw std::runtime_error("cannot listen on " + path);
    wl_display_init_shm(impl_->display);
    wl_global_create(impl_->display, &wl_compositor_interface, kCompositorVersion, impl_.get(), BindCompositor);
    wl_global_create(impl_->display, &wl_subcompositor_interface, 1, impl_.get(), BindSubcompositor);
    wl_global_create(impl_->display, &wl_seat_interface, 5, impl_.get(), BindSeat);
    for (std::size_t i = 0; i < impl_->outputs.size(); ++i) impl_->AddOutputGlobal(static_cast<int>(i));
    wl_global_create(impl_->display, &ext_session_lock_manager_v1_interface, 1, impl_.get(), BindLockManager);
    wl_global_create(impl_->display, &xdg_wm_base_interface, 2, impl_.get(), BindWmBase);
    if (offers.fractionalScale) {
        wl_global_create(impl_->display, &wp_viewporter_interface, 1, impl_.get(), BindViewporter);
        wl_global_create(impl_->display, &wp_fractional_scale_manager_v1_interface, 1, impl_.get(),
                         BindFractionalScales);
    }
}

Compositor::~Compositor() {
    wl_display_destroy_clients(impl_->display);
    wl_display_destroy(impl_->display);
    for (const auto& global : impl_->outputGlobals) std::erase(liveOutputGlobals, global.get());
    std::string command = "rm -rf '" + runtimeDir_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
}

bool Compositor::RunUntil(const std::function<bool()>& done, int ms) {
    const std::uint32_t until = Millis() + static_cast<std::uint32_t>(ms);
    while (true) {
        wl_display_flush_clients(impl_->display);
        if (done()) return true;
        const auto left = static_cast<std::int32_t>(until - Millis());
        if (left <= 0) return false;
        wl_event_loop_dispatch(impl_->loop, std::min(left, 20));
    }
}

void Compositor::PressKey(std::uint32_t key) {
    impl_->FocusKeyboard();
    for (std::uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED}) {
        for (wl_resource* keyboard : impl_->keyboards)
            wl_keyboard_send_key(keyboard, impl_->serial++, Millis(), key, state);
        Run(30);
    }
}

void Compositor::EndLockUnasked() {
    if (impl_->lock == nullptr) return;
    ext_session_lock_v1_send_finished(impl_->lock);
    lock_.finishedSent = true;
    lock_.lockedSent = false;
    impl_->keyboardFocus = nullptr;
    Run(50);
}

void Compositor::RemoveOutput(int index) {
    const auto at = static_cast<std::size_t>(index);
    if (at >= impl_->outputGone.size() || impl_->outputGone[at]) return;
    impl_->outputGone[at] = true;
    wl_global_destroy(impl_->outputGlobalHandles[at]);
    // the keyboard leaves a surface on the output that went
    if (impl_->keyboardFocus != nullptr && impl_->keyboardFocus->view.output == index) impl_->keyboardFocus = nullptr;
    Run(200);
}

void Compositor::SetScale(int index, int scale) {
    OutputInfo info = impl_->outputs[static_cast<std::size_t>(index)];
    info.scale = scale;
    ChangeOutput(index, info);
}

// sway's order: the lock surface's configure first, the output's new state
// and its "done" after.
void Compositor::ChangeOutput(int index, const OutputInfo& info) {
    impl_->outputs[static_cast<std::size_t>(index)] = info;
    for (Surface& surface : impl_->surfaces) {
        if (surface.lockSurface == nullptr || surface.view.destroyed || surface.view.output != index) continue;
        ConfigureLockSurface(*impl_, surface);
    }
    for (wl_resource* output : impl_->outputGlobals[static_cast<std::size_t>(index)]->bound) SendOutput(output, info);
    impl_->TellFractionalScales();
    Run(50);
}

bool Compositor::TellBufferScale(int scale) {
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    bool told = false;
    for (Surface& surface : impl_->surfaces) {
        if (surface.view.destroyed || wl_resource_get_version(surface.view.resource) < 6) continue;
        wl_surface_send_preferred_buffer_scale(surface.view.resource, scale);
        told = true;
    }
    Run(50);
    return told;
#else
    static_cast<void>(scale);
    return false;
#endif
}

int Compositor::AddOutput(const OutputInfo& info) {
    const int index = static_cast<int>(impl_->outputs.size());
    impl_->outputs.push_back(info);
    impl_->AddOutputGlobal(index);
    Run(50);
    return index;
}

// The output's picture as a screenshot shows it: its lock surface with the
// subsurfaces over it, in their order, each at its place; black where
// nothing is drawn.
Compositor::Picture Compositor::Screenshot(int output) const {
    Picture shot;
    const Surface* base = nullptr;
    for (const Surface& surface : impl_->surfaces)
        if (surface.view.lockSurface && !surface.view.destroyed && surface.view.output == output) base = &surface;
    if (base == nullptr) return shot;
    shot.width = base->view.width;
    shot.height = base->view.height;
    shot.pixels = base->view.pixels;
    // buffer pixels a logical one, in 120ths: the viewport's or the buffer scale's
    const auto density = [](const SurfaceView& view) {
        return view.viewportWidth > 0 ? view.width * 120 / view.viewportWidth : 120 * std::max(1, view.bufferScale);
    };
    const int scale = density(base->view);
    for (const Surface* child : base->children) {
        const SurfaceView& view = child->view;
        const int childScale = density(view);
        // the child's corner rounded to the output's pixels, as wlroots places it
        const int left = (view.x * scale + 60) / 120, top = (view.y * scale + 60) / 120;
        for (int y = 0; y < view.height; ++y) {
            for (int x = 0; x < view.width; ++x) {
                const int sx = left + x * scale / childScale;
                const int sy = top + y * scale / childScale;
                if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
                shot.pixels[static_cast<std::size_t>(sy * shot.width + sx)] =
                    view.pixels[static_cast<std::size_t>(y * view.width + x)];
            }
        }
    }
    return shot;
}

void Compositor::MovePointer(double x, double y) {
    if (impl_->pointerFocus == nullptr) {
        for (Surface& surface : impl_->surfaces) {
            if (!surface.view.lockSurface || surface.view.destroyed || surface.view.output != 0) continue;
            impl_->pointerFocus = &surface;
            for (wl_resource* pointer : impl_->pointers)
                wl_pointer_send_enter(pointer, impl_->serial++, surface.view.resource, wl_fixed_from_double(x),
                                      wl_fixed_from_double(y));
        }
    } else {
        for (wl_resource* pointer : impl_->pointers)
            wl_pointer_send_motion(pointer, Millis(), wl_fixed_from_double(x), wl_fixed_from_double(y));
    }
    for (wl_resource* pointer : impl_->pointers)
        if (wl_resource_get_version(pointer) >= 5) wl_pointer_send_frame(pointer);
    Run(50);
}

void Compositor::PointerOver(SurfaceView* view, double x, double y) {
    Surface* target = nullptr;
    for (Surface& surface : impl_->surfaces)
        if (&surface.view == view && !surface.view.destroyed) target = &surface;
    if (target == nullptr) return;
    for (wl_resource* pointer : impl_->pointers) {
        if (impl_->pointerFocus == target) {
            wl_pointer_send_motion(pointer, Millis(), wl_fixed_from_double(x), wl_fixed_from_double(y));
            continue;
        }
        if (impl_->pointerFocus != nullptr && impl_->pointerFocus->view.resource != nullptr)
            wl_pointer_send_leave(pointer, impl_->serial++, impl_->pointerFocus->view.resource);
        wl_pointer_send_enter(pointer, impl_->serial++, target->view.resource, wl_fixed_from_double(x),
                              wl_fixed_from_double(y));
    }
    impl_->pointerFocus = target;
    for (wl_resource* pointer : impl_->pointers)
        if (wl_resource_get_version(pointer) >= 5) wl_pointer_send_frame(pointer);
    Run(50);
}

void Compositor::PointerAt(int output, double x, double y) {
    const Surface* base = nullptr;
    for (const Surface& surface : impl_->surfaces)
        if (surface.view.lockSurface && !surface.view.destroyed && surface.view.output == output) base = &surface;
    if (base == nullptr) return;
    // a surface's logical size: its viewport's, or its buffer over its scale
    const auto logical = [](const SurfaceView& view, bool wide) {
        if (view.viewportWidth > 0) return wide ? view.viewportWidth : view.viewportHeight;
        return (wide ? view.width : view.height) / std::max(1, view.bufferScale);
    };
    for (auto child = base->children.rbegin(); child != base->children.rend(); ++child) {
        SurfaceView& view = (*child)->view;
        if (view.destroyed || view.pixels.empty()) continue;
        if (x >= view.x && y >= view.y && x < view.x + logical(view, true) && y < view.y + logical(view, false)) {
            PointerOver(&view, x - view.x, y - view.y);
            return;
        }
    }
    PointerOver(const_cast<SurfaceView*>(&base->view), x, y);
}

std::uint32_t Compositor::PressButton(std::uint32_t button) {
    const std::uint32_t serial = impl_->serial++;
    for (wl_resource* pointer : impl_->pointers) {
        wl_pointer_send_button(pointer, serial, Millis(), button, WL_POINTER_BUTTON_STATE_PRESSED);
        if (wl_resource_get_version(pointer) >= 5) wl_pointer_send_frame(pointer);
    }
    Run(50);
    return serial;
}

void Compositor::ReleaseButton(std::uint32_t button) {
    for (wl_resource* pointer : impl_->pointers) {
        wl_pointer_send_button(pointer, impl_->serial++, Millis(), button, WL_POINTER_BUTTON_STATE_RELEASED);
        if (wl_resource_get_version(pointer) >= 5) wl_pointer_send_frame(pointer);
    }
    Run(50);
}

const SurfaceView* Compositor::Cursor() const { return impl_->cursor; }
int Compositor::CursorSets() const { return impl_->cursorSets; }

std::vector<SurfaceView*> Compositor::Toplevels() const {
    std::vector<SurfaceView*> found;
    for (Surface& surface : impl_->surfaces)
        if (surface.view.toplevel && !surface.view.destroyed) found.push_back(&surface.view);
    return found;
}

void Compositor::TypeKeys(const std::vector<std::uint32_t>& keys) {
    for (std::uint32_t key : keys) PressKey(key);
}

std::vector<SurfaceView*> Compositor::LockSurfaces() const {
    std::vector<SurfaceView*> found;
    for (Surface& surface : impl_->surfaces)
        if (surface.view.lockSurface && !surface.view.destroyed) found.push_back(&surface.view);
    return found;
}

std::vector<SurfaceView*> Compositor::Subsurfaces() const {
    std::vector<SurfaceView*> found;
    for (Surface& surface : impl_->surfaces)
        if (surface.view.parent != nullptr && !surface.view.destroyed) found.push_back(&surface.view);
    return found;
}

}  // namespace test_compositor
