// The module's side of the pointer's image over a held lock: the arrow,
// drawn by us into the pool the holder lends for it at the windows' scale,
// and the holder told whether it shows (over a dialog) or not (over the
// saver, which hides the cursor). The holder sets it; it draws none itself.
#pragma once

#include <cstdint>

namespace wayland {

class HeldArrow {
public:
    HeldArrow() = default;
    ~HeldArrow();
    HeldArrow(const HeldArrow&) = delete;
    HeldArrow& operator=(const HeldArrow&) = delete;

    // The holder's pool (the descriptor is taken); false when it cannot be
    // mapped.
    bool TakePool(int fd);
    // The arrow at scale, or none; the holder hears of it when that
    // changes. False when the holder could not be told.
    bool Show(int channel, bool arrow, int scale);

private:
    std::uint32_t* pool_ = nullptr;
    bool told_ = false;
    bool arrow_ = false;
    int scale_ = 0;
    int image_ = 0;  // the pool's image drawn last
};

}  // namespace wayland
