// The X authority file as it was when the lock began, kept in memory: a
// connection made again later (after another client had the server close
// ours) and each module started later are let in however the file has been
// changed meanwhile, since another process of the user may empty or
// replace it.
#pragma once

#include <string>

typedef struct _XDisplay Display;  // as Xlib names it

// The variable by which Xlib finds the authority file.
constexpr const char* kAuthorityVariable = "XAUTHORITY";

class KeptAuthority {
public:
    KeptAuthority() = default;
    ~KeptAuthority();
    KeptAuthority(const KeptAuthority&) = delete;
    KeptAuthority& operator=(const KeptAuthority&) = delete;

    // Copies the file that Xlib reads ($XAUTHORITY, else ~/.Xauthority);
    // nothing is kept when there is none.
    void Keep();
    // $DISPLAY opened with the kept copy, or as any client does without one.
    Display* OpenDisplay() const;
    // The copy's descriptor, -1 without one; a process that has it open
    // names it to Xlib by CopyPath.
    int Descriptor() const { return copy_; }
    std::string CopyPath() const { return "/proc/self/fd/" + std::to_string(copy_); }

private:
    int copy_ = -1;
};
