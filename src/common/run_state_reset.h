// The registry of process-wide state resets. Every module that keeps
// process-wide state registers one reset with a RunStateReset at namespace
// scope; resetRunStateForTest() runs them all, so each test starts from the
// values the program starts with.
#pragma once

#include <functional>

struct RunStateReset {
    explicit RunStateReset(std::function<void()> reset);
};

// Puts every registered piece of run state back to its start value.
void resetRunStateForTest();
