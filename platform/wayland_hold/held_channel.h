// The channel between a Wayland lock's holder and its module process: a
// seqpacket socket pair made by the holder, one record a packet, with the
// descriptors that a record carries (an output's pool, the keymap) passed
// beside it. Both ends are this program, so a record is its bytes as they
// are; what does not parse ends the module.
//
// holder to module: Hello first (locked, the wrong attempts so far and how
// long ago the last one was), each output's picture (its pool of two
// buffers, their size in pixels and their scale, its place and size in the
// layout, a serial that changes with every new size), the keymap, the keys, modifiers, repeat
// rate, the pointer and its buttons as the seat brings them, and each of
// the module's buffers that the compositor has let go of, and the pool for
// the pointer's image.
// module to holder: how many records it has read (its sign of life), each
// picture to show (an output, a buffer of its pool, the serial it was
// drawn for, the parts that changed), the pointer's image (the arrow it
// drew, or none), each wrong password, and at last that the right password
// was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wayland_hold {

// A pool holds this many buffers of an output's size, one after the other.
constexpr int kPoolBuffers = 2;
// Outputs a lock follows at most.
constexpr std::uint32_t kMostOutputs = 16;
// The pointer's pool: two images of at most this many pixels each, ARGB.
constexpr int kCursorPoolImages = 2;
constexpr int kCursorMostWidth = 96;
constexpr int kCursorMostHeight = 160;
constexpr int kCursorMostScale = 8;
// The scales an output's buffers may have, in 120ths, and the largest side
// of a buffer or of an output's logical size.
constexpr int kScaleUnit = 120;
constexpr int kLargestScale = 8 * kScaleUnit;
constexpr int kLargestSide = 16384;

enum class ToModule : std::uint8_t {
    Hello = 1,
    Output,     // + the pool's descriptor
    OutputGone,
    Keymap,     // + the keymap's descriptor
    Key,
    Modifiers,
    Repeat,
    Motion,
    Button,
    Released,
    CursorPool,  // + the pool's descriptor
};
enum class ToHolder : std::uint8_t { Read = 1, Frame, WrongAttempt, Unlocked, Damage, Cursor };

struct Record {
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;     // Hello: locked; Key, Button: down; Output: the buffers still shown
    std::uint16_t output = 0;   // Output, OutputGone, Released, Frame
    std::uint32_t value[7] = {};
};
static_assert(sizeof(Record) == 32);

// What each kind keeps in value[]:
//   Hello      wrong attempts, ms since the last one
//   Output     serial, buffer width, height (its own pixels), scale (in 120ths: 180 is
//              1.5), logical x, y (layout), logical width << 16 | height
//   Keymap     size
//   Key        evdev key
//   Modifiers  depressed, latched, locked, group
//   Repeat     rate, delay
//   Motion     x, y (layout, logical; signed); flags 1: the pointer came, no movement
//   Button     evdev button
//   Released   buffer
//   CursorPool (the pool's layout is fixed above)
//   Read       records read in all
//   Frame      buffer, serial, damage left, top, right, bottom (the buffer's pixels)
//   Damage     as Frame: one more part that changed, before the frame it belongs to
//   WrongAttempt  count
//   Cursor     flags 1: the arrow, drawn in image value[0] of the pointer's
//              pool, width, height (its pixels), scale, hotspot x, y
//              (logical); flags 0: no image

// Sends one record, with fd (-1 none) beside it, waiting at most about
// waitMs for room; false when it could not be sent.
bool Send(int socket, const Record& record, int fd = -1, int waitMs = 50);
// The next record there is now, and the descriptor that came with it
// (close-on-exec; -1 none). Nothing when none is waiting; *closed when the
// other end is gone or sent what is no record.
std::optional<Record> Receive(int socket, int* fd, bool* closed);

}  // namespace wayland_hold
