// Drawing contexts: memory contexts, which draw into a selected bitmap, and
// window contexts, which draw on a window's client area through the backend.
#include "platform/core/gdi/gdi_internal.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/gdi/gdi_drawing.h"
#include "platform/core/gdi/gdi_objects.h"
#include "platform/core/kernel/kernel_internal.h"
#include "platform/core/kernel/no_throw.h"
#include "platform/gdi.h"

namespace platform {
namespace {

Registry<DeviceContext>& MemoryContexts() {
    static Registry<DeviceContext> registry(HandleKind::MemoryDC);
    return registry;
}
Registry<DeviceContext>& WindowContexts() {
    static Registry<DeviceContext> registry(HandleKind::WindowDC);
    return registry;
}

// The platform's common window contexts: ReleaseDC parks a few of them with
// their handles, and GetDC hands a parked one out again. Drawing with GetDC
// on every timer tick thus allocates nothing and uses up no handle numbers;
// a parked handle finds nothing until GetDC gives it out anew.
constexpr std::size_t kCommonContexts = 5;
struct ParkedContexts {
    std::array<std::uint16_t, kCommonContexts> words{};
    std::size_t count = 0;
};
ParkedContexts& Parked() {
    static ParkedContexts parked;
    return parked;
}

// A context as it starts: the default brush and font, and for a memory
// context the default bitmap.
void Initialize(DeviceContext& context, bool memory) {
    context = DeviceContext{};
    context.memory = memory;
    context.brush = StockBrush(WHITE_BRUSH);
    context.font = DefaultFont();
    if (Brush* b = FindBrush(context.brush)) ++b->selections;
    if (Font* f = FindFont(context.font)) ++f->selections;
    if (memory) {
        context.bitmap = DefaultBitmap();
        context.bitmapObject = FindBitmap(context.bitmap);
    }
}

std::unique_ptr<DeviceContext> NewContext(bool memory) {
    auto context = std::make_unique<DeviceContext>();
    Initialize(*context, memory);
    return context;
}

// The parked window context that GetDC gives out next, made fresh; empty when
// none is parked.
HDC UnparkContext() {
    ParkedContexts& parked = Parked();
    while (parked.count > 0) {
        const std::uint16_t word = parked.words[--parked.count];
        if (DeviceContext* context = WindowContexts().Find(word)) {
            Initialize(*context, false);
            return HDC::FromWord(word);
        }
    }
    return nullptr;
}

// Lets go of what a context holds, so that those objects can be deleted.
void LetGo(DeviceContext& context) {
    if (Bitmap* b = FindBitmap(context.bitmap); b != nullptr && !b->stock) b->selectedInto = nullptr;
    if (Brush* b = FindBrush(context.brush); b != nullptr && b->selections > 0) --b->selections;
    if (Font* f = FindFont(context.font); f != nullptr && f->selections > 0) --f->selections;
}

HGDIOBJ SelectBitmap(HDC dc, DeviceContext& context, HBITMAP handle, Bitmap& bitmap) {
    if (!context.memory) return nullptr;
    if (!bitmap.stock && bitmap.selectedInto != dc && FindDC(bitmap.selectedInto) != nullptr)
        return nullptr;  // a bitmap is in one context at a time
    HBITMAP previous = context.bitmap;
    if (Bitmap* old = context.bitmapObject; old != nullptr && !old->stock) old->selectedInto = nullptr;
    if (!bitmap.stock) bitmap.selectedInto = dc;
    context.bitmap = handle;
    context.bitmapObject = &bitmap;
    return previous;
}

}  // namespace

int CountWindowContexts() {
    return WindowContexts().CountIf([](const DeviceContext& c) { return !c.parked; });
}

HDC AddDC(std::unique_ptr<DeviceContext> context, bool memory) {
    auto& registry = memory ? MemoryContexts() : WindowContexts();
    return HDC::FromWord(registry.Add(std::move(context)));
}

void RemoveDC(HDC dc) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr) return;
    LetGo(*context);
    (context->memory ? MemoryContexts() : WindowContexts()).Remove(dc.Word());
}

void ResetContexts() {
    MemoryContexts().Clear();
    WindowContexts().Clear();
    Parked().count = 0;
}

HDC CreateWindowDC(HWND window, SurfaceOf surfaceOf) {
    if (HDC dc = UnparkContext()) {
        DeviceContext* context = FindDC(dc);
        context->window = window;
        context->surfaceOf = surfaceOf;
        return dc;
    }
    auto context = NewContext(false);
    context->window = window;
    context->surfaceOf = surfaceOf;
    return AddDC(std::move(context), false);
}

bool IsWindowDC(HDC dc, HWND window) {
    const DeviceContext* context = FindDC(dc);
    return context != nullptr && !context->memory && context->window == window;
}

bool ReleaseWindowDC(HDC dc) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr || context->memory) return false;
    ParkedContexts& parked = Parked();
    if (parked.count == kCommonContexts) {
        RemoveDC(dc);
        return true;
    }
    LetGo(*context);
    *context = DeviceContext{};
    context->parked = true;
    parked.words[parked.count++] = dc.Word();
    return true;
}

FontSpec FontSpecOf(HDC dc) {
    FontSpec spec = DefaultFontSpec();
    if (const DeviceContext* context = FindDC(dc)) GetFontSpec(context->font, &spec);
    return spec;
}

}  // namespace platform

using namespace platform;

HDC CreateCompatibleDC(HDC dc) {
    if (ShouldFail(Fault::CreateCompatibleDC)) return nullptr;
    if (dc && FindDC(dc) == nullptr) return nullptr;
    return AddDC(NewContext(true), true);
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr) {
        NoteInvalidDelete();
        return false;
    }
    if (!context->memory) return false;  // window contexts go back with ReleaseDC
    RemoveDC(dc);
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr) return nullptr;
    if (Bitmap* bitmap = FindBitmap(object))
        return SelectBitmap(dc, *context, HBITMAP(object), *bitmap);
    if (Brush* brush = FindBrush(object)) {
        HBRUSH previous = context->brush;
        if (Brush* old = FindBrush(previous); old != nullptr && old->selections > 0) --old->selections;
        ++brush->selections;
        context->brush = HBRUSH(object);
        return previous;
    }
    if (Font* font = FindFont(object)) {
        HFONT previous = context->font;
        if (Font* old = FindFont(previous); old != nullptr && old->selections > 0) --old->selections;
        ++font->selections;
        context->font = HFONT(object);
        return previous;
    }
    return nullptr;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr) return 0;
    COLORREF previous = context->textColor;
    context->textColor = color & 0x00FFFFFF;
    context->backendText = ToBackendColor(context->textColor);
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr) return 0;
    COLORREF previous = context->backgroundColor;
    context->backgroundColor = color & 0x00FFFFFF;
    context->backendBackground = ToBackendColor(context->backgroundColor);
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* context = FindDC(dc);
    if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}
