#include "platform/process_priority.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <thread>

namespace {

// The calling thread's own nice value (on Linux a nice value is a thread's).
int ownNice()
{
    errno = 0;
    const int n = getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? n : 1000;
}

// A thread that was already running before the raise (as the window
// system's event reader is, started with the application) runs at the
// raised priority too, and back at the start one after the normal class:
// the whole process is raised, not only the thread that asked.
TEST(ProcessPriority, ThreadsStartedBeforeTheRaiseAreRaisedAndPutBackWithIt)
{
    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    int seen = 0;
    // The thread reads its own nice value each time the test asks.
    std::thread reader([&] {
        for (int want = 1; want <= 2; ++want) {
            std::unique_lock<std::mutex> lock(m);
            cv.wait(lock, [&] { return step == want; });
            seen = ownNice();
            step = -want;
            cv.notify_all();
        }
    });
    auto readThere = [&](int s) {
        std::unique_lock<std::mutex> lock(m);
        step = s;
        cv.notify_all();
        cv.wait(lock, [&] { return step == -s; });
        return seen;
    };

    const int start = ownNice();
    ASSERT_TRUE(SetOwnProcessPriorityClass(kPriorityHigh));
    if (!OwnProcessPriorityRaised()) {
        SetOwnProcessPriorityClass(kPriorityNormal);
        readThere(1);
        readThere(2);
        reader.join();
        GTEST_SKIP() << "this system does not let the process raise its priority";
    }
    EXPECT_EQ(ownNice(), start - 5);
    EXPECT_EQ(readThere(1), start - 5) << "the thread that was running before the raise";
    SetOwnProcessPriorityClass(kPriorityNormal);
    EXPECT_EQ(ownNice(), start);
    EXPECT_EQ(readThere(2), start) << "put back with the rest of the process";
    reader.join();
}

} // namespace

#endif
