/*
 * Checks how chart windows are placed on the screen and how the manager ties them into groups that
 * share one span and one position. Windows are first registered, then locked into a group by
 * naming a target; the manager calls back into the windows, which take the group's position or
 * widen its span. FakeWindow stands in for the real window, counts those calls and calls the
 * manager back itself, so a notice that did not end would show here. Group 0 stands for no group:
 * Count(0) counts the registered windows, and GroupOf gives 0 for an unlocked one.
 */
#include "charts/Tformwykresmanager.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

TEST(WindowPlacement, TilesFromTheTopRightCornerDownInColumnsToTheLeft) {
    const QRect screen(0, 0, 1000, 700);
    const QSize minimum(150, 300);
    const QRect first = PlaceWindowRect(screen, minimum, nullptr);
    EXPECT_EQ(first, QRect(700, 0, 300, 300)) << "twice the smallest width, at the top right";
    const QRect second = PlaceWindowRect(screen, minimum, &first);
    EXPECT_EQ(second, QRect(700, 300, 300, 300)) << "directly below";
    // 600 is the lower edge of the second window; a third would end at 900, past 700, so the
    // column moves left by its width from 700 to 400.
    const QRect third = PlaceWindowRect(screen, minimum, &second);
    EXPECT_EQ(third, QRect(400, 0, 300, 300)) << "past the bottom: a new column to the left";
    const QRect fourth = PlaceWindowRect(screen, minimum, &third);
    EXPECT_EQ(fourth, QRect(400, 300, 300, 300));

    // A window that fits exactly stays in its column.
    const QRect tall(700, 400, 300, 300);
    EXPECT_EQ(PlaceWindowRect(screen, minimum, &tall), QRect(400, 0, 300, 300));
    // It ends at 400, and 400 + 300 is exactly the screen height of 700, which still counts as
    // fitting.
    const QRect exact(700, 100, 300, 300);
    EXPECT_EQ(PlaceWindowRect(screen, minimum, &exact), QRect(700, 400, 300, 300));

    // Nothing goes left of the screen.
    const QRect leftmost(100, 400, 300, 300);
    // 100 - 300 would be -200; the left edge is held at the screen's.
    EXPECT_EQ(PlaceWindowRect(screen, minimum, &leftmost), QRect(0, 0, 300, 300));
    EXPECT_EQ(PlaceWindowRect(QRect(0, 0, 200, 700), minimum, nullptr), QRect(0, 0, 300, 300));
    // A screen that does not begin at 0.
    EXPECT_EQ(PlaceWindowRect(QRect(1920, 0, 1000, 700), minimum, nullptr),
              QRect(2620, 0, 300, 300));
}

// A chart window as the manager sees it, which records what it is told.
class FakeWindow : public WykresWindow {
public:
    FakeWindow(TFormWykresManager& manager, qint64 first, qint64 last)
        : m_manager(manager), first(first), last(last), current(first) {}

    qint64 FirstTime() const override { return first; }
    qint64 LastTime() const override { return last; }
    bool Running() const override { return running; }
    qint64 CurrentTime() const override { return current; }
    // Called by the manager, and calls back into it. The chain ends because widening by data
    // already inside the span changes nothing and sends no notice.
    void RecalcTimeSpan() override {
        EXPECT_FALSE(gone) << "a window that has gone is told to recalculate";
        ++recalcs;
        // A locked window widens its group by its own data, and takes the
        // group's position, as the real one does.
        if (const int group = m_manager.GroupOf(this)) {
            m_manager.WidenGroup(this, first, last);
            current = m_manager.GroupValue(group, 0);
        }
    }
    void AddLockItem(WykresWindow* other) override { items.push_back(other); }
    // The other window must be in the list: erasing what std::find returns for a missing one is
    // undefined.
    void RemoveLockItem(WykresWindow* other) override {
        items.erase(std::find(items.begin(), items.end(), other));
    }
    void UpdateMenus() override {
        EXPECT_FALSE(gone);
        ++menus;
    }
    QSize MinimumFrameSize() const override { return QSize(150, 200); }
    QRect FrameRect() const override { return frame; }
    void PlaceAt(const QRect& rect) override { frame = rect; }

    TFormWykresManager& m_manager;
    qint64 first;
    qint64 last;
    qint64 current;
    bool running = false;
    // Set by a test just before Unregister; from then on a recalculation or menu notice to this
    // window fails the test.
    bool gone = false;
    int recalcs = 0;
    int menus = 0;
    std::vector<WykresWindow*> items;
    QRect frame;
};

class LockGroups : public ::testing::Test {
protected:
    FakeWindow& add(qint64 first, qint64 last) {
        // Held by unique_ptr so that the references handed out stay good when the vector grows.
        windows.push_back(std::make_unique<FakeWindow>(manager, first, last));
        // The index of a new window is the number registered before it.
        const int index = manager.Count(0);
        EXPECT_EQ(manager.Register(windows.back().get()), index);
        return *windows.back();
    }
    std::vector<WykresWindow*> members(int group) const {
        std::vector<WykresWindow*> list;
        const TFormWykresLockData* data = manager.Group(group);
        for (int i = 0; data && i < data->Count(); ++i)
            list.push_back(data->Member(i));
        return list;
    }

    // Declared before the windows, so it is destroyed after them; each window holds a reference to
    // it.
    TFormWykresManager manager;
    std::vector<std::unique_ptr<FakeWindow>> windows;
};

TEST_F(LockGroups, EveryWindowGetsALockItemForEveryOtherAndIsPlaced) {
    FakeWindow& a = add(0, 1000);
    FakeWindow& b = add(0, 1000);
    FakeWindow& c = add(0, 1000);
    EXPECT_EQ(a.items, (std::vector<WykresWindow*>{&b, &c}));
    EXPECT_EQ(b.items, (std::vector<WykresWindow*>{&a, &c}));
    EXPECT_EQ(c.items, (std::vector<WykresWindow*>{&a, &b}));
    EXPECT_EQ(manager.Register(&a), -1) << "known already";
    EXPECT_EQ(manager.Register(nullptr), -1);
    EXPECT_EQ(manager.Count(0), 3);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(a.frame, PlaceWindowRect(screen, a.MinimumFrameSize(), nullptr));
    // bottomLeft is the last row inside the frame, so the next window begins one row lower.
    EXPECT_EQ(b.frame.topLeft(), a.frame.bottomLeft() + QPoint(0, 1));
    a.frame = b.frame = c.frame = QRect();
    // The frames are emptied first, so the places found afterwards come from TileAll.
    manager.TileAll();
    EXPECT_EQ(a.frame.topRight(), QPoint(screen.right(), screen.top()));
    EXPECT_EQ(c.frame, PlaceWindowRect(screen, c.MinimumFrameSize(), &b.frame));

    EXPECT_EQ(manager.Unregister(&b), 1);
    EXPECT_EQ(manager.Unregister(&b), -1);
    EXPECT_EQ(a.items, (std::vector<WykresWindow*>{&c}));
    EXPECT_EQ(c.items, (std::vector<WykresWindow*>{&a}));
    EXPECT_TRUE(b.items.empty()) << "and it loses theirs";
}

TEST_F(LockGroups, GroupsTakeTheLowestFreeNumberAndNeverKeepOneMember) {
    FakeWindow& a = add(0, 1000);
    FakeWindow& b = add(0, 1000);
    FakeWindow& c = add(0, 1000);
    FakeWindow& d = add(0, 1000);
    FakeWindow& e = add(0, 1000);
    // The first window joins the second. When neither has a group, a new one gets the lowest free
    // number.
    EXPECT_EQ(manager.Lock(&a, &b), 1);
    EXPECT_EQ(members(1), (std::vector<WykresWindow*>{&b, &a})) << "the target first";
    EXPECT_EQ(manager.Lock(&c, &a), 1);
    EXPECT_EQ(manager.Lock(&d, &e), 2);
    EXPECT_EQ(manager.Count(1), 3);
    EXPECT_EQ(manager.Count(2), 2);
    EXPECT_EQ(manager.Count(3), 0);
    EXPECT_EQ(manager.GroupOf(&c), 1);
    EXPECT_EQ(manager.GroupOf(&e), 2);
    EXPECT_GE(a.menus, 1);

    EXPECT_EQ(manager.Lock(&a, &d), -1) << "a locked window locks no further";
    EXPECT_EQ(manager.Lock(&a, &a), -1);
    FakeWindow stranger(manager, 0, 1);
    EXPECT_EQ(manager.Lock(&stranger, &a), -1) << "an unknown window";

    manager.Unlock(&a);
    EXPECT_EQ(members(1), (std::vector<WykresWindow*>{&b, &c}));
    EXPECT_EQ(manager.GroupOf(&a), 0);
    // The group holds b and c; without b a single member would remain, so c is released too.
    manager.Unlock(&b);
    EXPECT_EQ(manager.Group(1), nullptr) << "one member left: dissolved";
    EXPECT_EQ(manager.GroupOf(&c), 0);
    EXPECT_EQ(manager.Lock(&a, &c), 1) << "number 1 is free again";
    EXPECT_EQ(manager.Lock(&b, &a), 1);
    manager.Unlock(&e);
    EXPECT_EQ(manager.GroupOf(&d), 0);
    EXPECT_EQ(manager.Lock(&e, &d), 2);
}

TEST_F(LockGroups, AGroupSpansItsMembersDataAndScrollsThemTogether) {
    FakeWindow& a = add(1000, 5000);
    FakeWindow& b = add(3000, 9000);
    FakeWindow& c = add(0, 2000);
    b.current = 4000;
    ASSERT_EQ(manager.Lock(&a, &b), 1);
    // GroupValue selects by its second argument: 0 the position, 1 the start and 2 the end of the
    // span, here min(1000, 3000) and max(5000, 9000).
    EXPECT_EQ(manager.GroupValue(1, 1), 1000);
    EXPECT_EQ(manager.GroupValue(1, 2), 9000);
    EXPECT_EQ(manager.GroupValue(1, 0), 1000) << "the position of the window added last";
    EXPECT_EQ(a.current, 1000);
    EXPECT_EQ(b.current, 1000) << "every member took the group's position";
    EXPECT_EQ(manager.GroupValue(1, 3), 0);
    EXPECT_EQ(manager.GroupValue(7, 1), 0);

    // One member scrolls: the others follow, it is not told again.
    a.recalcs = b.recalcs = 0;
    // 6000 lies beyond a's own data but inside the group's 1000..9000, and the group's span
    // decides.
    manager.SetGroupPosition(&a, 6000);
    EXPECT_EQ(manager.GroupValue(1, 0), 6000);
    EXPECT_EQ(b.current, 6000);
    EXPECT_EQ(b.recalcs, 1);
    EXPECT_EQ(a.recalcs, 0);
    manager.SetGroupPosition(&a, 9500);
    EXPECT_EQ(manager.GroupValue(1, 0), 6000) << "beyond the span: refused";
    manager.SetGroupPosition(&a, 6000);
    EXPECT_EQ(b.recalcs, 1) << "no change, no notice";

    // A member with earlier data widens the span once; the notices end.
    ASSERT_EQ(manager.Lock(&c, &b), 1);
    EXPECT_EQ(manager.GroupValue(1, 1), 0);
    a.recalcs = b.recalcs = c.recalcs = 0;
    c.first = -500;
    // a and b are told and each widens with its own data again, which adds nothing; c, the caller,
    // gets no notice.
    manager.WidenGroup(&c, c.first, c.last);
    EXPECT_EQ(manager.GroupValue(1, 1), -500);
    EXPECT_EQ(a.recalcs, 1);
    EXPECT_EQ(b.recalcs, 1);
    EXPECT_EQ(c.recalcs, 0);

    // Leaving narrows the span back, and the position is cut into it.
    manager.SetGroupPosition(&a, 8000);
    EXPECT_EQ(c.current, 8000);
    manager.Unlock(&b);
    // Without b the ends are 5000 and 2000, so the span ends at 5000 and the position 8000 is cut
    // to it.
    EXPECT_EQ(manager.GroupValue(1, 2), 5000);
    EXPECT_EQ(manager.GroupValue(1, 0), 5000);
    EXPECT_GE(b.recalcs, 2) << "it works out its own span again";
}

TEST_F(LockGroups, AWindowThatGoesWithoutItsCloseQueryLeavesItsGroup) {
    FakeWindow& a = add(0, 1000);
    FakeWindow& b = add(0, 2000);
    FakeWindow& c = add(0, 3000);
    ASSERT_EQ(manager.Lock(&a, &b), 1);
    // Asking first leaves the number in the manager's cache, so a stale entry would be found
    // below.
    ASSERT_EQ(manager.GroupOf(&a), 1) << "cached";
    a.gone = true;
    EXPECT_EQ(manager.Unregister(&a), 0);
    EXPECT_EQ(manager.Group(1), nullptr) << "the group of two dissolved";
    EXPECT_EQ(manager.GroupOf(&b), 0);
    EXPECT_EQ(manager.GroupOf(&a), 0) << "no stale number for the address";

    ASSERT_EQ(manager.Lock(&b, &c), 1);
    FakeWindow& d = add(0, 500);
    ASSERT_EQ(manager.Lock(&d, &c), 1);
    // Two members remain after b goes, enough to keep the group; its end stays 3000, from c.
    b.gone = true;
    manager.Unregister(&b);
    EXPECT_EQ(members(1), (std::vector<WykresWindow*>{&c, &d}));
    EXPECT_EQ(manager.GroupValue(1, 2), 3000);
    manager.SetGroupPosition(&c, 100);
    EXPECT_EQ(d.current, 100) << "the group goes on without it";
}

TEST_F(LockGroups, AGroupRunsWhileAnyMemberRuns) {
    FakeWindow& a = add(0, 1000);
    FakeWindow& b = add(0, 1000);
    FakeWindow& c = add(0, 1000);
    c.running = true;
    EXPECT_FALSE(manager.GroupRunning(&c)) << "an unlocked window has no group";
    ASSERT_EQ(manager.Lock(&a, &b), 1);
    EXPECT_FALSE(manager.GroupRunning(&a));
    b.running = true;
    EXPECT_TRUE(manager.GroupRunning(&a));
}

} // namespace
