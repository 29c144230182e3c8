// A wait handler a test puts in front of the one installed: it sees every
// call of the port library's wait and hands each on to the handler before
// it, which it puts back when it goes.
#pragma once

#include "platform/port_library.h"

class ChainedWait : public PortWaitHandler {
public:
    ChainedWait() : previous_(portWaitHandler()) { setPortWaitHandler(this); }
    ~ChainedWait() override { setPortWaitHandler(previous_); }
    ChainedWait(const ChainedWait &) = delete;
    ChainedWait &operator=(const ChainedWait &) = delete;
    void exchangeStarted() override
    {
        if (previous_)
            previous_->exchangeStarted();
    }
    void keepAlive() override
    {
        if (previous_)
            previous_->keepAlive();
    }
    void exchangeEnded() override
    {
        if (previous_)
            previous_->exchangeEnded();
    }

private:
    PortWaitHandler *previous_;
};
