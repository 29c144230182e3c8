// Who asked a window to close: the user's close, given in tests through
// closeAsUser, and every other close, which is the program's.
#include "common/ui/close_request.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A window that notes, for each close event, whether it was the user's,
// and runs an action while it handles it.
class NotingWindow : public QWidget {
public:
    std::vector<bool> byUser;
    std::function<void()> during;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        byUser.push_back(closedByUser(*this, *e));
        if (during) {
            auto d = std::move(during);
            d();
        }
        e->accept();
    }
};

} // namespace

TEST(CloseRequest, OnlyTheUsersCloseReadsAsTheUsers)
{
    // A close hides the window, and a hidden window gets no close event:
    // both are shown again before each step.
    NotingWindow a, b;
    struct Step {
        const char *name;
        std::function<void()> close;
        std::vector<bool> a, b; // what each window noted so far
    } steps[] = {
        {"the program's close()", [&] { a.close(); }, {false}, {}},
        {"a close event sent", [&] { QCloseEvent e; QCoreApplication::sendEvent(&a, &e); }, {false, false}, {}},
        {"the user's close", [&] { closeAsUser(a); }, {false, false, true}, {}},
        {"the program's close after the user's", [&] { a.close(); }, {false, false, true, false}, {}},
        // A window the program closes while the user's close of another is
        // handled is the program's.
        {"another window closed meanwhile",
         [&] {
             a.during = [&] { b.close(); };
             closeAsUser(a);
         },
         {false, false, true, false, true}, {false}},
        // The user's close of one window inside the user's close of another.
        {"nested user closes",
         [&] {
             a.during = [&] { closeAsUser(b); };
             closeAsUser(a);
         },
         {false, false, true, false, true, true}, {false, true}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        a.show();
        b.show();
        s.close();
        EXPECT_EQ(a.byUser, s.a);
        EXPECT_EQ(b.byUser, s.b);
    }
    // After a nested user close the outer window's later events are its
    // own again: the program's.
    a.show();
    a.close();
    EXPECT_FALSE(a.byUser.back());
}
