#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

// What the manager of the extended chart windows uses of a window. Times are
// time stamps in milliseconds.
class WykresWindow {
public:
    virtual ~WykresWindow() = default;

    // The earliest and latest sample of the window's own data.
    virtual qint64 FirstTime() const = 0;
    virtual qint64 LastTime() const = 0;
    // Whether it follows the newest data.
    virtual bool Running() const = 0;
    // The time stamp at the left edge of its view.
    virtual qint64 CurrentTime() const = 0;
    // Works out its time span (and, while locked, its place) afresh.
    virtual void RecalcTimeSpan() = 0;
    // Its item that locks it to another window.
    virtual void AddLockItem(WykresWindow* other) = 0;
    virtual void RemoveLockItem(WykresWindow* other) = 0;
    // Its menus and caption follow its lock group.
    virtual void UpdateMenus() = 0;
    // Placing: the smallest size of its frame, where its frame stands, and
    // putting it there.
    virtual QSize MinimumFrameSize() const = 0;
    virtual QRect FrameRect() const = 0;
    virtual void PlaceAt(const QRect& frame) = 0;
};

// A lock group: windows that share one time span, from the earliest first
// sample to the latest last sample of them all, and one scroll position, the
// time at the left edge of every member's view.
class TFormWykresLockData {
public:
    // Appends a window and widens the span by its data; the group's position
    // becomes the window's, when that lies in the span. -1 when it is a
    // member already, else its index.
    int Add(WykresWindow* window);
    // Takes a window out; the span shrinks to the remaining members' data.
    void Remove(WykresWindow* window);
    // A member's data grew: the span widens, the others follow.
    void Widen(WykresWindow* window, qint64 first, qint64 last);
    // A member scrolled to `time`: the others follow.
    void SetPosition(WykresWindow* window, qint64 time);
    // Takes `time` as the position when it lies in the span.
    void SetCurrent(qint64 time);
    int Count() const { return static_cast<int>(FMembers.size()); }
    WykresWindow* Member(int index) const;
    bool Contains(const WykresWindow* window) const;
    // Every member but `except` works out its span afresh.
    void NotifyMembers(WykresWindow* except);
    void NotifyAll() { NotifyMembers(nullptr); }

    qint64 FMinTime = 0;
    qint64 FMaxTime = 0;
    qint64 FCurrentTime = 0;

private:
    // The bounds of the members' data; false when there is no member.
    bool bounds(qint64& first, qint64& last) const;

    std::vector<WykresWindow*> FMembers;
};

// Knows every extended chart window: places each new one on the screen,
// tiles them all again, gives each a lock item for every other, and keeps
// the lock groups. A group is known by the smallest number not in use when
// it was made; it never keeps a single member.
class TFormWykresManager {
public:
    TFormWykresManager();
    ~TFormWykresManager();
    TFormWykresManager(const TFormWykresManager&) = delete;
    TFormWykresManager& operator=(const TFormWykresManager&) = delete;

    // Places the window below the last one and cross-links the lock items;
    // its index, or -1 when it is null or known already.
    int Register(WykresWindow* window);
    // Forgets a window that goes: it leaves its group first, so no group
    // keeps a member that no longer exists. Its former index, or -1.
    int Unregister(WykresWindow* window);
    // The members of a group (0 for no such group), or for group 0 every
    // window.
    int Count(int group) const;
    // Of a group: 0 its position, 1 its earliest, 2 its latest time; 0 when
    // there is no such group.
    qint64 GroupValue(int group, int which) const;
    // Locks a window to the target's group, or makes a group of the two;
    // the group's number, or -1 when it could not.
    int Lock(WykresWindow* window, WykresWindow* target);
    // The window leaves its group; a group left with one member dissolves.
    void Unlock(WykresWindow* window);
    void WidenGroup(WykresWindow* window, qint64 first, qint64 last);
    void SetGroupPosition(WykresWindow* window, qint64 time);
    // Whether a locked window or another member of its group runs.
    bool GroupRunning(const WykresWindow* window) const;
    // The window's group number, 0 for none.
    int GroupOf(const WykresWindow* window) const;
    void NotifyGroup(int group);
    // Every window placed again, in the order they came.
    void TileAll();
    void PlaceWindow(WykresWindow* window, WykresWindow* previous);

    const std::vector<WykresWindow*>& Windows() const { return FWindows; }
    const TFormWykresLockData* Group(int group) const;

private:
    TFormWykresLockData* group(int number) const;
    void unlock(WykresWindow* window, bool leaving);

    std::vector<WykresWindow*> FWindows;
    // In the order they were made.
    std::vector<std::pair<int, std::unique_ptr<TFormWykresLockData>>> FGroups;
    mutable int FCacheGroup = 0;
    mutable const WykresWindow* FCacheWindow = nullptr;
};

// The one manager while any extended chart window exists; null otherwise.
extern TFormWykresManager* WykresManager;

// Tiles the extended chart windows, when there are any.
void WykresTileAll();

// Where a window goes. The first: at the top right corner of the screen, as
// high as its smallest height and twice as wide as its smallest width. Each
// next one: as wide as the one before and directly below it; one that would
// pass the screen's bottom opens a new column at the top, to the left of the
// one before. Nothing goes left of the screen.
QRect PlaceWindowRect(const QRect& screen, const QSize& minimumFrame, const QRect* previous);

// Whether the platform lets a program place its windows (native Wayland
// does not: there the windows keep their sizes and the compositor places
// them).
bool WindowsCanBePlaced();
