// The platform's top-level windows by role. The saver: a surface on every
// output, in the overlay layer with the keyboard to itself (or the session
// lock's surfaces, when it locks). A dialog over it: a subsurface of the
// primary output's saver surface. Every other window: an xdg toplevel.
#include "platform/wayland/wayland_client_library.h"  // before any other Wayland header

#include <algorithm>

#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {
namespace {

constexpr const char* kAppId = "scurrimps";

// Every listener here is registered with its Surface as data. Surfaces are held by unique_ptr, so
// the address stays good when a window's list grows.
Surface& Of(void* data) { return *static_cast<Surface*>(data); }

void LayerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height) {
    Surface& surface = Of(data);
    surface.backend->OnConfigure(surface, serial, {static_cast<int>(width), static_cast<int>(height)});
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) { Of(data).backend->OnSurfaceClosed(Of(data)); }
const zwlr_layer_surface_v1_listener kLayerListener{LayerConfigure, LayerClosed};

void LockSurfaceConfigure(void* data, ext_session_lock_surface_v1*, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height) {
    Surface& surface = Of(data);
    surface.backend->OnConfigure(surface, serial, {static_cast<int>(width), static_cast<int>(height)});
}
const ext_session_lock_surface_v1_listener kLockSurfaceListener{LockSurfaceConfigure};

void XdgConfigure(void* data, xdg_surface*, std::uint32_t serial) {
    Surface& surface = Of(data);
    surface.backend->OnConfigure(surface, serial, surface.size);
}
const xdg_surface_listener kXdgSurfaceListener{XdgConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    // A size of zero leaves the choice to the client, so the present size stands.
    if (width > 0 && height > 0) Of(data).backend->OnToplevelSize(Of(data), {width, height});
}
void ToplevelClose(void* data, xdg_toplevel*) { Of(data).backend->OnToplevelClose(Of(data)); }
// These two do nothing but fill their slots: libwayland aborts when an event arrives for a null
// listener entry.
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener{ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                              ToplevelCapabilities};

void FractionalScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
    Of(data).backend->OnFractionalScale(Of(data), static_cast<int>(scale120));
}
const wp_fractional_scale_v1_listener kFractionalScaleListener{FractionalScale};

#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
void SurfaceEnter(void*, wl_surface*, wl_output*) {}
void SurfaceLeave(void*, wl_surface*, wl_output*) {}
void PreferredScale(void* data, wl_surface*, int32_t factor) { Of(data).backend->OnPreferredScale(Of(data), factor); }
void PreferredTransform(void*, wl_surface*, std::uint32_t) {}
const wl_surface_listener kSurfaceListener{SurfaceEnter, SurfaceLeave, PreferredScale, PreferredTransform};
#endif

}  // namespace

WaylandBackend::WindowState* WaylandBackend::Find(platform::NativeWindow window) {
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

Surface* WaylandBackend::SurfaceOf(wl_surface* surface) {
    // Null is answered first, because a surface that ForgetSurface has been through holds null as
    // well and must not match.
    if (surface == nullptr) return nullptr;
    for (auto& [native, state] : windows_)
        for (auto& s : state.surfaces)
            if (s->surface == surface) return s.get();
    return nullptr;
}

// Only records the window; no Wayland object exists for it until ShowWindow maps it. Answers 0
// when there is no working connection. A window with the saver role becomes the one saver_ names.
platform::NativeWindow WaylandBackend::CreateWindow(const platform::WindowSpec& spec) {
    if (display_ == nullptr || failed_) return 0;
    const platform::NativeWindow native = nextNative_++;
    WindowState& state = windows_[native];
    state.spec = spec;
    state.bounds = spec.bounds;
    if (spec.role == platform::WindowRole::Saver) saver_ = native;
    return native;
}

std::unique_ptr<Surface> WaylandBackend::NewSurface(platform::NativeWindow native) {
    auto surface = std::make_unique<Surface>();
    surface->backend = this;
    surface->window = native;
    surface->surface = wl_compositor_create_surface(compositor_);
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    wl_surface_add_listener(surface->surface, &kSurfaceListener, surface.get());
#endif
    // the compositor's own pixels, at the scale it says, where it can say one
    if (FractionalScaleOffered()) {
        surface->viewport = wp_viewporter_get_viewport(viewporter_, surface->surface);
        surface->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScales_, surface->surface);
        wp_fractional_scale_v1_add_listener(surface->fractional, &kFractionalScaleListener, surface.get());
    }
    surface->scale = Scale();
    return surface;
}

void WaylandBackend::ShowWindow(platform::NativeWindow native, bool visible) {
    WindowState* state = Find(native);
    if (state == nullptr || state->shown == visible) return;
    // Set before mapping and kept even if mapping finds nothing to attach to, so that
    // RemapDialogsOverSaver can try a dialog again later.
    state->shown = visible;
    if (!visible) {
        // a lock's saver never leaves the screen while it runs
        if (native == saver_ && lockWanted_) return;
        Unmap(*state);
        return;
    }
    switch (state->spec.role) {
    case platform::WindowRole::Saver: MapSaver(native, *state); break;
    case platform::WindowRole::OverSaver: MapOverSaver(native, *state); break;
    case platform::WindowRole::Managed: MapToplevel(native, *state); break;
    }
    // libwayland only buffers requests, so the mapping is sent off now.
    wl_display_flush(display_);
}

// One surface an output: a lock's surfaces when it locks, else layer
// surfaces over everything with the keyboard to themselves.
void WaylandBackend::MapSaver(platform::NativeWindow native, WindowState& state) {
    // The lock comes first because AddSaverSurface chooses its kind of surface by sessionLock_. If
    // the lock cannot start, nothing is mapped, rather than a saver that looks like a lock and
    // holds nothing.
    if (lockWanted_ && !StartLock()) return;
    for (const auto& output : outputs_) AddSaverSurface(native, state, *output);
    // Done before the first configure event is handled, since Repaint takes the exposed area from
    // each surface's origin.
    PlaceSaverSurfaces(state);
}

// Gives one output its surface in the first role available: session lock, then layer shell, then
// fullscreen toplevel. The output's name is kept, as PlaceSaverSurfaces and CoverOutputs match
// surfaces to outputs by it.
void WaylandBackend::AddSaverSurface(platform::NativeWindow native, WindowState& state, const Output& output) {
    auto surface = NewSurface(native);
    surface->outputName = output.name;
    if (sessionLock_ != nullptr) {
        // There is no commit in this branch: the compositor configures a lock surface unasked, and
        // a commit before the first acknowledgement is a protocol error.
        surface->lockSurface = ext_session_lock_v1_get_lock_surface(sessionLock_, surface->surface, output.output);
        ext_session_lock_surface_v1_add_listener(surface->lockSurface, &kLockSurfaceListener, surface.get());
    } else if (layerShell_ != nullptr) {
        surface->layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, surface->surface, output.output,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kAppId);
        zwlr_layer_surface_v1_add_listener(surface->layer, &kLayerListener, surface.get());
        // Anchored to all four edges with no size set, the surface is given its size by the
        // compositor in LayerConfigure.
        zwlr_layer_surface_v1_set_anchor(surface->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // With -1 the surface reaches under panels and docks instead of being laid out around the
        // space they reserve.
        zwlr_layer_surface_v1_set_exclusive_zone(surface->layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, 1);
        // This commit has no buffer; it asks for the first configure, and only after that may a
        // buffer be attached.
        wl_surface_commit(surface->surface);
    } else if (wmBase_ != nullptr) {
        // no layer shell (weston): a fullscreen toplevel is the best there is
        surface->xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, surface->surface);
        xdg_surface_add_listener(surface->xdgSurface, &kXdgSurfaceListener, surface.get());
        surface->toplevel = xdg_surface_get_toplevel(surface->xdgSurface);
        xdg_toplevel_add_listener(surface->toplevel, &kToplevelListener, surface.get());
        xdg_toplevel_set_app_id(surface->toplevel, kAppId);
        xdg_toplevel_set_fullscreen(surface->toplevel, output.output);
        // A starting size, for a compositor whose first toplevel configure names none.
        surface->size = platform::Size{output.logical.Width(), output.logical.Height()};
        wl_surface_commit(surface->surface);
    }
    state.surfaces.push_back(std::move(surface));
}

// An output that comes while the saver shows is covered at once: the lock
// holds on every screen, the new one too.
// So is one that comes after every output went; the dialogs then come back on
// it.
void WaylandBackend::CoverOutputs() {
    WindowState* state = Find(saver_);
    if (state == nullptr || !state->shown) return;
    // a lock's saver shows only on the lock's surfaces
    if (lockWanted_ && sessionLock_ == nullptr && inhibitor_ == nullptr) return;
    const Surface* primaryBefore = PrimarySaverSurface();
    for (const auto& output : outputs_) {
        const bool covered = std::any_of(state->surfaces.begin(), state->surfaces.end(),
                                         [&](const auto& s) { return s->outputName == output->name; });
        if (!covered && output->logical.Width() > 0) AddSaverSurface(saver_, *state, *output);
    }
    PlaceSaverSurfaces(*state);
    if (PrimarySaverSurface() != primaryBefore) {
        RemapDialogsOverSaver();
    } else {
        PlaceDialogsOverSaver();
    }
}

// Each saver surface shows the part of the saver window over its output.
void WaylandBackend::PlaceSaverSurfaces(WindowState& state) {
    const platform::Point origin = LayoutOrigin();
    for (auto& surface : state.surfaces) {
        for (const auto& output : outputs_) {
            if (output->name != surface->outputName) continue;
            // Output position, less the layout's origin, less the saver window's corner. With the
            // layout starting at -1920 and the window at 0, an output at 0 shows the window from x
            // = 0 + 1920 - 0 = 1920. A surface whose output is gone keeps its old origin.
            surface->origin = platform::Point{output->logical.left - origin.x - state.bounds.left,
                                              output->logical.top - origin.y - state.bounds.top};
        }
    }
}

// The saver surface that dialogs are attached to. If the primary output has none, the first
// surface serves; null means there is no saver, no primary output or no surface, and callers must
// check.
Surface* WaylandBackend::PrimarySaverSurface() {
    WindowState* saver = Find(saver_);
    const Output* primary = PrimaryOutput();
    if (saver == nullptr || primary == nullptr) return nullptr;
    for (auto& surface : saver->surfaces)
        if (surface->outputName == primary->name) return surface.get();
    return saver->surfaces.empty() ? nullptr : saver->surfaces.front().get();
}

// Dialogs over the saver are drawn in its primary surface's place: a
// subsurface, above it, that takes the pointer there.
void WaylandBackend::MapOverSaver(platform::NativeWindow native, WindowState& state) {
    Surface* parent = PrimarySaverSurface();
    if (parent == nullptr || subcompositor_ == nullptr) return;
    auto surface = NewSurface(native);
    surface->subsurface = wl_subcompositor_get_subsurface(subcompositor_, surface->surface, parent->surface);
    wl_subsurface_set_desync(surface->subsurface);
    wl_subsurface_place_above(surface->subsurface, TopOverSaver(native, *parent));
    std::erase(dialogOrder_, native);
    dialogOrder_.push_back(native);
    state.surfaces.push_back(std::move(surface));
    PlaceDialogsOverSaver();
    OnSurfaceConfigured(*state.surfaces.back(), {state.bounds.Width(), state.bounds.Height()});
}

// The surface of the topmost dialog shown over parent, but for one; parent
// itself when there is none. Every dialog shown is parent's child.
wl_surface* WaylandBackend::TopOverSaver(platform::NativeWindow except, const Surface& parent) {
    wl_surface* top = parent.surface;
    for (const platform::NativeWindow other : dialogOrder_) {
        const WindowState* state = Find(other);
        if (other == except || state == nullptr || !state->shown || state->surfaces.empty()) continue;
        top = state->surfaces.front()->surface;
    }
    return top;
}

// A dialog made active goes on top of the others, as it would on a desktop.
void WaylandBackend::RaiseOverSaver(platform::NativeWindow native) {
    WindowState* state = Find(native);
    Surface* parent = PrimarySaverSurface();
    if (state == nullptr || parent == nullptr || state->spec.role != platform::WindowRole::OverSaver ||
        !state->shown || state->surfaces.empty() || (!dialogOrder_.empty() && dialogOrder_.back() == native))
        return;
    wl_subsurface_place_above(state->surfaces.front()->subsurface, TopOverSaver(native, *parent));
    std::erase(dialogOrder_, native);
    dialogOrder_.push_back(native);
    if (parent->HasPicture()) wl_surface_commit(parent->surface);
}

// The primary output went, or came: the dialogs over the saver are made
// again over the new primary one's surface, in their order, and painted
// afresh. All go first, for a dialog is placed only beside its siblings.
void WaylandBackend::RemapDialogsOverSaver() {
    const std::vector<platform::NativeWindow> order = dialogOrder_;
    for (auto& [native, state] : windows_)
        if (state.spec.role == platform::WindowRole::OverSaver) Unmap(state);
    for (const platform::NativeWindow native : order) {
        WindowState* state = Find(native);
        if (state != nullptr && state->shown) MapOverSaver(native, *state);
    }
}

void WaylandBackend::PlaceDialogsOverSaver() {
    Surface* parent = PrimarySaverSurface();
    WindowState* saver = Find(saver_);
    if (parent == nullptr || saver == nullptr) return;
    for (auto& [native, state] : windows_) {
        if (state.spec.role != platform::WindowRole::OverSaver) continue;
        for (auto& surface : state.surfaces) {
            // the dialog's place in the parent surface, whose corner is at
            // parent->origin in the saver window
            const int x = state.bounds.left - saver->bounds.left - parent->origin.x;
            const int y = state.bounds.top - saver->bounds.top - parent->origin.y;
            wl_subsurface_set_position(surface->subsurface, x, y);
            surface->origin = platform::Point{0, 0};
            if (surface->MoveOnGrid({x, y}) && surface->Drawable()) Repaint(*surface);
        }
    }
    // before its first picture the places go with that picture
    if (parent->HasPicture()) wl_surface_commit(parent->surface);
}

void WaylandBackend::MapToplevel(platform::NativeWindow native, WindowState& state) {
    if (wmBase_ == nullptr) return;
    auto surface = NewSurface(native);
    // The size to use if the compositor leaves the choice open; XdgConfigure reads it from here.
    surface->size = platform::Size{state.bounds.Width(), state.bounds.Height()};
    surface->xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, surface->surface);
    xdg_surface_add_listener(surface->xdgSurface, &kXdgSurfaceListener, surface.get());
    surface->toplevel = xdg_surface_get_toplevel(surface->xdgSurface);
    xdg_toplevel_add_listener(surface->toplevel, &kToplevelListener, surface.get());
    xdg_toplevel_set_title(surface->toplevel, state.spec.title.c_str());
    xdg_toplevel_set_app_id(surface->toplevel, kAppId);
    // The owner is linked only if it is mapped as a toplevel at this moment; otherwise the window
    // stands alone.
    if (WindowState* owner = Find(state.spec.transientFor)) {
        for (auto& s : owner->surfaces)
            if (s->toplevel != nullptr) xdg_toplevel_set_parent(surface->toplevel, s->toplevel);
    }
    // xdg-shell has no flag for a fixed size; equal minimum and maximum say it.
    if (!state.spec.resizable) {
        xdg_toplevel_set_min_size(surface->toplevel, surface->size.width, surface->size.height);
        xdg_toplevel_set_max_size(surface->toplevel, surface->size.width, surface->size.height);
    }
    if (decorations_ != nullptr) {
        // Asked for before any buffer is attached, as the decoration protocol requires. The mode
        // is a wish that the compositor may decline.
        surface->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, surface->toplevel);
        zxdg_toplevel_decoration_v1_set_mode(surface->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    // The first commit goes without a buffer and brings the first configure; painting waits for
    // that.
    wl_surface_commit(surface->surface);
    state.surfaces.push_back(std::move(surface));
}

void Surface::AckConfigure() {
    if (lockSurface != nullptr) ext_session_lock_surface_v1_ack_configure(lockSurface, ackSerial);
    if (layer != nullptr) zwlr_layer_surface_v1_ack_configure(layer, ackSerial);
    if (xdgSurface != nullptr) xdg_surface_ack_configure(xdgSurface, ackSerial);
    ackDue = false;
}

// A configure that keeps the size of the picture shown is acknowledged at
// once; one of a new size with the first buffer drawn at it (Commit), for
// the compositor may send it before the output's new scale, and every commit
// until that buffer, a bare one too, still shows the old size.
void WaylandBackend::OnConfigure(Surface& surface, std::uint32_t serial, platform::Size size) {
    surface.ackSerial = serial;
    surface.ackDue = true;
    const bool sizeKept = size.width <= 0 || size.height <= 0 ||
                          (size.width == surface.committedSize.width && size.height == surface.committedSize.height);
    if (surface.HasPicture() && sizeKept) surface.AckConfigure();
    OnSurfaceConfigured(surface, size);
}

// Brings the surface to its size and makes it ready to paint. A size of zero or less is ignored,
// leaving the surface as it was. Besides the configure handlers, MapOverSaver and MoveWindow call
// it directly.
void WaylandBackend::OnSurfaceConfigured(Surface& surface, platform::Size size) {
    if (size.width <= 0 || size.height <= 0) return;
    // Judged before Resize, while the old size is still there to compare. A repeated configure at
    // the same size does not paint again.
    const bool fresh = !surface.configured || size.width != surface.size.width || size.height != surface.size.height;
    surface.Resize(size, surface.scale);
    surface.configured = true;
    if (fresh) Repaint(surface);
}

// Painted afresh, as an X server exposes a window that is mapped.
void WaylandBackend::Repaint(Surface& surface) {
    const platform::NativeWindow window = surface.window;
    const platform::Size size = surface.size;
    // The area is in the window's coordinates: a 1280 by 1024 surface with origin 1920, 0 exposes
    // 1920 to 3200 across.
    const platform::Rect area{surface.origin.x, surface.origin.y, surface.origin.x + size.width,
                              surface.origin.y + size.height};
    // the black of a saver at once, so that the desktop never shows through
    if (window == saver_) {
        const pixels::Canvas canvas = surface.Canvas();
        surface.Damage(pixels::Fill(canvas, {0, 0, size.width, size.height}, 0x000000, {0, 0, size.width, size.height}));
    }
    // Window and area are captured by value, because the surface may be gone by the time the event
    // is delivered.
    Queue([window, area](platform::EventSink& sink) { sink.OnExpose(window, area); });
}

void WaylandBackend::OnSurfaceClosed(Surface& surface) {
    // The compositor took a saver surface away (its output went): the
    // others still cover the screen.
    surface.configured = false;
}

// Only passes the request on; the window stays until the core calls DestroyWindow.
void WaylandBackend::OnToplevelClose(Surface& surface) {
    const platform::NativeWindow window = surface.window;
    Queue([window](platform::EventSink& sink) { sink.OnCloseRequest(window); });
}

void WaylandBackend::OnToplevelSize(Surface& surface, platform::Size size) {
    WindowState* state = Find(surface.window);
    if (state == nullptr) return;
    if (surface.layer == nullptr && surface.window == saver_) {
        // The window's bounds are left alone here, since they belong to the whole saver and not to
        // one output's surface.
        surface.size = size;  // a fullscreen saver is the output's size
        return;
    }
    if (!state->spec.resizable) return;
    // Compositors also send configures for changes of state such as focus; with the size
    // unchanged, the core hears nothing.
    if (size.width == state->bounds.Width() && size.height == state->bounds.Height()) return;
    surface.size = size;
    // The top-left corner stays and the size grows from it, as the compositor does not tell where
    // the window is.
    state->bounds.right = state->bounds.left + size.width;
    state->bounds.bottom = state->bounds.top + size.height;
    const platform::NativeWindow window = surface.window;
    Queue([window, size](platform::EventSink& sink) { sink.OnResize(window, size); });
}

// Takes the window off the screen but leaves its spec, bounds and shown flag, so that it can be
// mapped again.
void WaylandBackend::Unmap(WindowState& state) {
    for (auto& surface : state.surfaces) ForgetSurface(*surface);
    state.surfaces.clear();
}

// Its role's objects first, then the surface; the input no longer points at it.
void WaylandBackend::ForgetSurface(Surface& surface) {
    if (keyboardFocus_ == &surface) keyboardFocus_ = nullptr;
    if (pointerFocus_ == &surface) pointerFocus_ = nullptr;
    if (surface.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(surface.decoration);
    if (surface.toplevel != nullptr) xdg_toplevel_destroy(surface.toplevel);
    if (surface.xdgSurface != nullptr) xdg_surface_destroy(surface.xdgSurface);
    if (surface.layer != nullptr) zwlr_layer_surface_v1_destroy(surface.layer);
    if (surface.lockSurface != nullptr) ext_session_lock_surface_v1_destroy(surface.lockSurface);
    if (surface.subsurface != nullptr) wl_subsurface_destroy(surface.subsurface);
    if (surface.fractional != nullptr) wp_fractional_scale_v1_destroy(surface.fractional);
    if (surface.viewport != nullptr) wp_viewport_destroy(surface.viewport);
    wl_surface_destroy(surface.surface);
    surface.surface = nullptr;
}

void WaylandBackend::DestroyWindow(platform::NativeWindow native) {
    WindowState* state = Find(native);
    if (state == nullptr) return;
    if (native == saver_) {
        // the core destroys the saver once it may end: only then is the
        // session given back
        for (auto& [other, otherState] : windows_)
            if (otherState.spec.role == platform::WindowRole::OverSaver) Unmap(otherState);
        EndLock();
        saver_ = 0;
    }
    Unmap(*state);
    windows_.erase(native);
    std::erase(dialogOrder_, native);
    if (active_ == native) active_ = 0;
    if (display_ != nullptr) wl_display_flush(display_);
}

void WaylandBackend::MoveWindow(platform::NativeWindow native, platform::Rect bounds) {
    WindowState* state = Find(native);
    if (state == nullptr) return;
    // Compared before the new bounds overwrite the old ones.
    const bool resized = bounds.Width() != state->bounds.Width() || bounds.Height() != state->bounds.Height();
    state->bounds = bounds;
    if (native == saver_) {
        // The saver's surfaces stay fixed to their outputs; moving the window only changes which
        // part of it each one shows.
        PlaceSaverSurfaces(*state);
        return;
    }
    if (state->spec.role == platform::WindowRole::OverSaver) {
        PlaceDialogsOverSaver();
        if (resized)
            for (auto& surface : state->surfaces) OnSurfaceConfigured(*surface, {bounds.Width(), bounds.Height()});
        return;
    }
    // For a toplevel only a change of size matters here, since the protocol has no request to set
    // its position. The new place is still kept in the bounds.
    for (auto& surface : state->surfaces) {
        if (!resized) continue;
        if (!state->spec.resizable && surface->toplevel != nullptr) {
            xdg_toplevel_set_min_size(surface->toplevel, bounds.Width(), bounds.Height());
            xdg_toplevel_set_max_size(surface->toplevel, bounds.Width(), bounds.Height());
        }
        surface->size = platform::Size{bounds.Width(), bounds.Height()};
        // Before the first configure no buffer may be attached, so the size just waits for
        // XdgConfigure to pick it up.
        if (surface->configured) OnSurfaceConfigured(*surface, surface->size);
    }
}

void WaylandBackend::SetTitle(platform::NativeWindow native, const std::string& title) {
    WindowState* state = Find(native);
    if (state == nullptr) return;
    // Kept in the spec too, so that a window not yet mapped gets the title in MapToplevel.
    state->spec.title = title;
    for (auto& surface : state->surfaces)
        if (surface->toplevel != nullptr && native != saver_) xdg_toplevel_set_title(surface->toplevel, title.c_str());
}

// A window's place is the compositor's alone: a drag by the core's own frame
// is handed to it, with the press that began it.
bool WaylandBackend::BeginWindowDrag(platform::NativeWindow native, int edges) {
    WindowState* state = Find(native);
    // The compositor accepts a drag only with the serial of a real press; 0 stands for none. False
    // tells the caller that no drag was begun, as it also does for a window without a toplevel.
    if (state == nullptr || native == saver_ || seat_ == nullptr || pressSerial_ == 0) return false;
    for (auto& surface : state->surfaces) {
        if (surface->toplevel == nullptr) continue;
        if (edges == 0) {
            xdg_toplevel_move(surface->toplevel, seat_, pressSerial_);
        } else {
            std::uint32_t sides = 0;  // xdg-shell's edges are these bits, combined
            // For example, the top and left edges give 1 | 4 = 5, which is xdg-shell's value for
            // the top-left corner.
            if ((edges & platform::kTopEdge) != 0) sides |= XDG_TOPLEVEL_RESIZE_EDGE_TOP;
            if ((edges & platform::kBottomEdge) != 0) sides |= XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
            if ((edges & platform::kLeftEdge) != 0) sides |= XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
            if ((edges & platform::kRightEdge) != 0) sides |= XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
            xdg_toplevel_resize(surface->toplevel, seat_, pressSerial_, sides);
        }
        wl_display_flush(display_);
        return true;
    }
    return false;
}

// Wayland lets no client take the focus; the compositor gives it to a new
// toplevel, and the saver's surfaces hold the keyboard by their role.
void WaylandBackend::Activate(platform::NativeWindow native) {
    if (Find(native) == nullptr) return;
    active_ = native;
    RaiseOverSaver(native);
}

// From a surface's own coordinates to the screen's: the window's corner, plus the surface's place
// in the window, plus the point with its fraction dropped. With the window at 0 and an origin of
// 1920, x = 10.7 becomes 1930. If the window is gone, the last known pointer position is the
// answer.
platform::Point WaylandBackend::ScreenPointOf(const Surface& surface, double x, double y) {
    const WindowState* state = Find(surface.window);
    if (state == nullptr) return pointer_;
    return platform::Point{state->bounds.left + surface.origin.x + static_cast<int>(x),
                           state->bounds.top + surface.origin.y + static_cast<int>(y)};
}

void WaylandBackend::SetCursorPos(platform::Point screen) {
    // No client may move the pointer: only the position the core reads moves.
    const platform::Rect desktop = Screen().desktop;
    // Right and bottom lie just outside the desktop, so one from 0 to 1920 allows x up to 1919.
    pointer_ = platform::Point{std::clamp(screen.x, desktop.left, desktop.right - 1),
                               std::clamp(screen.y, desktop.top, desktop.bottom - 1)};
}

}  // namespace wayland
