// Marks a routine as under way for as long as the guard lives: a call that
// comes back into it meanwhile (through the events, boxes or hooks it runs)
// finds the flag set and returns. The flag is cleared on every way out.
#pragma once

class ReentryGuard {
public:
    explicit ReentryGuard(bool &flag) : flag_(flag) { flag_ = true; }
    ~ReentryGuard() { flag_ = false; }
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;

private:
    bool &flag_;
};
