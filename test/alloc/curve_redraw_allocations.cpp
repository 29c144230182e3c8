// Heap allocations of the chart's drawing, counted by this program's own
// allocation functions: a program of its own, so that no other test runs
// with them. C++ allocations reach malloc through operator new, and Qt's
// containers call malloc themselves: both are counted. Address sanitizer
// builds keep their own allocator and skip.
#include "chart/curve_set_fixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
#define NMQZ_COUNTS_ALLOCATIONS 1
namespace {
// Allocations made on this thread while counting is on: through operator
// new (the chart's own lists), and from the C allocator (those and Qt's).
thread_local bool tCounting = false;
thread_local long tNews = 0;
thread_local long tMallocs = 0;
void count()
{
    if (tCounting)
        ++tMallocs;
}
} // namespace

// The C library's own allocator, under the names it exports beside malloc.
extern "C" {
void *__libc_malloc(std::size_t n);
void *__libc_calloc(std::size_t n, std::size_t size);
void *__libc_realloc(void *p, std::size_t n);
void __libc_free(void *p);

void *malloc(std::size_t n)
{
    count();
    return __libc_malloc(n);
}
void *calloc(std::size_t n, std::size_t size)
{
    count();
    return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t n)
{
    count();
    return __libc_realloc(p, n);
}
void free(void *p) { __libc_free(p); }
}

void *operator new(std::size_t n)
{
    if (tCounting)
        ++tNews;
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

#ifdef NMQZ_COUNTS_ALLOCATIONS
namespace {

struct Redraw {
    size_t drawn = 0; // drawing operations of the redraw
    long news = 0, mallocs = 0;
};

// A stopped chart of three curves over the given number of samples, drawn
// once, then drawn again with the allocations counted.
Redraw redrawAgain(int32_t samples)
{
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
    for (int32_t i = 0; i < samples; ++i) {
        t += (i / 3000) % 2 ? 3 : ((i % 50) == 0 ? 900 : 60);
        s.AddPoint(std::vector<int32_t>{t, 1000 + (i * 37) % 500, 6000 - (i * 53) % 700, (i * 7) % 9000});
    }
    s.StopGraf();
    s.RefreshView();
    const size_t drawn = plot.canvas.ops.size();
    plot.canvas.clearOps(); // keeps its room for the same drawing

    tNews = tMallocs = 0;
    tCounting = true;
    s.RefreshView();
    tCounting = false;
    EXPECT_EQ(plot.canvas.ops.size(), drawn) << samples << " samples: the same drawing again";
    return {drawn, tNews, tMallocs};
}

} // namespace
#endif

// A full redraw of a stopped chart gathers its lines curve by curve before
// drawing them; the lists keep their room, so redrawing the same samples
// again (a resize, a zoom back) asks operator new for nothing, and what it
// asks of the heap otherwise (the label's text measured) does not grow
// with the samples drawn.
TEST(CurveSetDrawing, RedrawingAgainAllocatesNothingPerSample)
{
#ifndef NMQZ_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the address sanitizer keeps its own allocator";
#else
    const Redraw few = redrawAgain(3000);
    const Redraw many = redrawAgain(30000);
    ASSERT_GT(many.drawn, few.drawn);
    ASSERT_GT(many.drawn, 3000u);
    EXPECT_EQ(few.news, 0);
    EXPECT_EQ(many.news, 0);
    EXPECT_EQ(many.mallocs, few.mallocs) << few.drawn << " and " << many.drawn << " drawing operations";
#endif
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
