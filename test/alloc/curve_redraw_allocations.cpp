// Heap allocations of the chart's drawing, counted by this program's own
// operator new: a program of its own, so that no other test runs with it.
// Address sanitizer builds keep their own operator new and skip.
#include "chart/curve_set_fixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
#define NMQZ_COUNTS_ALLOCATIONS 1
namespace {
// Heap allocations made on this thread while counting is on.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
} // namespace

void *operator new(std::size_t n)
{
    if (tCounting)
        ++tAllocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n) { return operator new(n); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
#endif

// A full redraw of a stopped chart gathers its lines curve by curve before
// drawing them; the lists keep their room, so redrawing the same samples
// again (a resize, a zoom back) asks the heap for nothing.
TEST(CurveSetDrawing, RedrawingAgainAllocatesNothing)
{
#ifndef NMQZ_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the address sanitizer counts allocations itself";
#else
    Plot plot;
    clsDataGraph s;
    configure(s, 30001, 3);
    s.SetCurveAdvancedColor(1, kRed, kRed);
    s.SetCurveAdvancedColor(2, kBlue, kBlue);
    s.SetCurveAdvancedColor(3, kGreen, kGreen);
    s.SetCurveDeadBand(2, 150);
    s.TimeType(TimeFromStart);
    s.SetPicture(&plot.canvas);
    // Dense stretches (many samples a pixel column) and sparse ones with
    // breaks (single points).
    int32_t t = 3000;
    for (int32_t i = 0; i < 30000; ++i) {
        t += (i / 3000) % 2 ? 3 : ((i % 50) == 0 ? 900 : 60);
        s.AddPoint(std::vector<int32_t>{t, 1000 + (i * 37) % 500, 6000 - (i * 53) % 700, (i * 7) % 9000});
    }
    s.StopGraf();
    s.RefreshView();
    const size_t drawn = plot.canvas.ops.size();
    ASSERT_GT(drawn, 3000u);
    plot.canvas.clearOps(); // keeps its room for the same drawing

    tAllocations = 0;
    tCounting = true;
    s.RefreshView();
    tCounting = false;
    EXPECT_EQ(plot.canvas.ops.size(), drawn);
    EXPECT_EQ(tAllocations, 0);
#endif
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
