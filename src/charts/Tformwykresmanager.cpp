// The manager of the extended chart windows: their lock groups sharing one time span.
#include "charts/Tformwykresmanager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

// Keeps the open windows in the order they registered and sorts locked ones into numbered groups,
// each holding a first, last and current time. A window has to be registered before it can be
// locked. After that it reports a wider span or a new position here, the group stores the value,
// and the other members are told to recalculate through RecalcTimeSpan, with GroupValue giving
// them the shared times. Unlocking dissolves a group that would be left with one member. The
// windows are held as plain pointers and are not owned.
TFormWykresManager* WykresManager = nullptr;

// --- lock group ---------------------------------------------------------------------

WykresWindow* TFormWykresLockData::Member(int index) const {
    return index >= 0 && index < Count() ? FMembers[index] : nullptr;
}

bool TFormWykresLockData::Contains(const WykresWindow* window) const {
    return std::find(FMembers.begin(), FMembers.end(), window) != FMembers.end();
}

// Spans the members' data: 100..500 and 300..900 give 100..900. With no members it returns false
// and leaves both arguments untouched.
bool TFormWykresLockData::bounds(qint64& first, qint64& last) const {
    if (FMembers.empty())
        return false;
    first = FMembers.front()->FirstTime();
    last = FMembers.front()->LastTime();
    for (const WykresWindow* member : FMembers) {
        first = std::min(first, member->FirstTime());
        last = std::max(last, member->LastTime());
    }
    return true;
}

int TFormWykresLockData::Add(WykresWindow* window) {
    if (!window || Contains(window))
        return -1;
    // Its position as its own view shows it, before the group's span
    // becomes its time origin.
    const qint64 current = window->CurrentTime();
    // The window joins before the span is computed, so SetCurrent tests its position against a
    // span that includes its own data. Nobody is notified here; Lock does that once the group is
    // complete.
    FMembers.push_back(window);
    bounds(FMinTime, FMaxTime);
    SetCurrent(current);
    return Count() - 1;
}

void TFormWykresLockData::Remove(WykresWindow* window) {
    const auto at = std::find(FMembers.begin(), FMembers.end(), window);
    if (at == FMembers.end())
        return;
    FMembers.erase(at);
    // These zeros survive when the last member has left, so an emptied group falls back to time 0.
    qint64 first = 0;
    qint64 last = 0;
    bounds(first, last);
    const bool changed = first != FMinTime || last != FMaxTime;
    FMinTime = first;
    FMaxTime = last;
    // std::clamp is undefined when the upper limit is below the lower one, hence the inner max.
    FCurrentTime = std::clamp(FCurrentTime, FMinTime, std::max(FMinTime, FMaxTime));
    if (changed)
        NotifyAll();
}

// Only ever grows the span: 100..900 widened with 50..800 becomes 50..900. The reporting window is
// left out of the notification.
void TFormWykresLockData::Widen(WykresWindow* window, qint64 first, qint64 last) {
    bool changed = false;
    if (first < FMinTime) {
        FMinTime = first;
        changed = true;
    }
    if (last > FMaxTime) {
        FMaxTime = last;
        changed = true;
    }
    if (changed)
        NotifyMembers(window);
}

// A time outside the span is ignored, not clamped. The equality test also ends echoes: a member
// that reports the same time back while recalculating causes no further round.
void TFormWykresLockData::SetPosition(WykresWindow* window, qint64 time) {
    if (time == FCurrentTime || time < FMinTime || time > FMaxTime)
        return;
    FCurrentTime = time;
    NotifyMembers(window);
}

// The same test as SetPosition but silent, for use while a window is still being added.
void TFormWykresLockData::SetCurrent(qint64 time) {
    if (time != FCurrentTime && time >= FMinTime && time <= FMaxTime)
        FCurrentTime = time;
}

void TFormWykresLockData::NotifyMembers(WykresWindow* except) {
    // A member may leave while it works out its span: go by a copy.
    const std::vector<WykresWindow*> members = FMembers;
    for (WykresWindow* member : members) {
        // Membership is checked against the live list, so a window that left earlier in the loop
        // is not called through a stale pointer.
        if (member != except && Contains(member))
            member->RecalcTimeSpan();
    }
}

// --- manager ------------------------------------------------------------------------

TFormWykresManager::TFormWykresManager() = default;

TFormWykresManager::~TFormWykresManager() {
    while (!FGroups.empty())
        FGroups.pop_back();
}

// Lock numbers groups from 1, so the 0 that GroupOf returns for an unlocked window finds nothing
// here.
TFormWykresLockData* TFormWykresManager::group(int number) const {
    for (const auto& [n, data] : FGroups) {
        if (n == number)
            return data.get();
    }
    return nullptr;
}

const TFormWykresLockData* TFormWykresManager::Group(int number) const {
    return group(number);
}

int TFormWykresManager::Register(WykresWindow* window) {
    if (!window || std::find(FWindows.begin(), FWindows.end(), window) != FWindows.end())
        return -1;
    // Placed before it is appended, so that back() is still the previous window, and the loop
    // below gives it no lock item for itself.
    PlaceWindow(window, FWindows.empty() ? nullptr : FWindows.back());
    for (WykresWindow* other : FWindows) {
        window->AddLockItem(other);
        other->AddLockItem(window);
    }
    FWindows.push_back(window);
    return static_cast<int>(FWindows.size()) - 1;
}

int TFormWykresManager::Unregister(WykresWindow* window) {
    const auto at = std::find(FWindows.begin(), FWindows.end(), window);
    if (!window || at == FWindows.end())
        return -1;
    const int index = static_cast<int>(at - FWindows.begin());
    // A window that goes without its close query still leaves its group.
    unlock(window, true);
    for (WykresWindow* other : FWindows) {
        if (other == window)
            continue;
        other->RemoveLockItem(window);
        window->RemoveLockItem(other);
    }
    // Searched again because the calls into the windows above may have changed the list since `at`
    // was found.
    FWindows.erase(std::find(FWindows.begin(), FWindows.end(), window));
    // Otherwise a later window created at the same address would be taken for a member of the old
    // group.
    if (FCacheWindow == window)
        FCacheWindow = nullptr;
    return index;
}

// Number 0 counts all registered windows, other numbers the members of that group.
int TFormWykresManager::Count(int number) const {
    if (number == 0)
        return static_cast<int>(FWindows.size());
    const TFormWykresLockData* g = group(number);
    return g ? g->Count() : 0;
}

qint64 TFormWykresManager::GroupValue(int number, int which) const {
    const TFormWykresLockData* g = group(number);
    if (!g)
        return 0;
    switch (which) {
    case 0:
        return g->FCurrentTime;
    case 1:
        return g->FMinTime;
    case 2:
        return g->FMaxTime;
    default:
        return 0;
    }
}

// Remembers the last window found in a group. Only hits are cached, never "no group", so Lock can
// leave the cache alone while unlock has to clear it.
int TFormWykresManager::GroupOf(const WykresWindow* window) const {
    if (!window || std::find(FWindows.begin(), FWindows.end(), window) == FWindows.end())
        return 0;
    if (FCacheWindow == window)
        return FCacheGroup;
    for (const auto& [n, data] : FGroups) {
        if (data->Contains(window)) {
            FCacheWindow = window;
            FCacheGroup = n;
            return n;
        }
    }
    return 0;
}

int TFormWykresManager::Lock(WykresWindow* window, WykresWindow* target) {
    const auto known = [this](const WykresWindow* w) {
        return std::find(FWindows.begin(), FWindows.end(), w) != FWindows.end();
    };
    // A locked window offers no lock items: it is never locked twice.
    if (!window || !target || window == target || !known(window) || !known(target) ||
        GroupOf(window) != 0)
        return -1;
    if (const int joined = GroupOf(target); joined != 0) {
        if (group(joined)->Add(window) < 0)
            return -1;
        window->UpdateMenus();
        NotifyGroup(joined);
        return joined;
    }
    // Takes the lowest free number: with groups 1 and 3 present the new one is 2.
    int number = 1;
    while (group(number))
        ++number;
    auto made = std::make_unique<TFormWykresLockData>();
    // The order decides the starting position: with target at 200 and window at 400, both inside
    // the joint span, the group ends up at 400.
    if (made->Add(target) < 0 || made->Add(window) < 0)
        return -1;
    // Listed before the menus are updated, so that GroupOf already answers with the new number.
    FGroups.emplace_back(number, std::move(made));
    target->UpdateMenus();
    window->UpdateMenus();
    NotifyGroup(number);
    return number;
}

void TFormWykresManager::Unlock(WykresWindow* window) {
    unlock(window, false);
}

// `leaving` is set for a window that is going away: it is taken out of its group without being
// asked to update its menus or span.
void TFormWykresManager::unlock(WykresWindow* window, bool leaving) {
    const int number = GroupOf(window);
    TFormWykresLockData* g = group(number);
    if (!g)
        return;
    g->Remove(window);
    // The GroupOf call above may have cached this window with the group it has just left.
    FCacheWindow = nullptr;
    if (!leaving)
        window->UpdateMenus();
    WykresWindow* former = nullptr;
    // A group of one has nothing to share, so the last member is released too and the number
    // becomes free.
    if (g->Count() == 1) {
        former = g->Member(0);
        g->Remove(former);
        FCacheWindow = nullptr;
        former->UpdateMenus();
        const auto at = std::find_if(FGroups.begin(), FGroups.end(),
                                     [number](const auto& line) { return line.first == number; });
        // This destroys the group, so `g` must not be used below; NotifyGroup looks the number up
        // again and does nothing if it is gone.
        FGroups.erase(at);
    }
    NotifyGroup(number);
    if (!leaving)
        window->RecalcTimeSpan();
    if (former)
        former->RecalcTimeSpan();
}

// Has no effect for a window outside any group, so callers need not check first.
void TFormWykresManager::WidenGroup(WykresWindow* window, qint64 first, qint64 last) {
    if (TFormWykresLockData* g = group(GroupOf(window)))
        g->Widen(window, first, last);
}

void TFormWykresManager::SetGroupPosition(WykresWindow* window, qint64 time) {
    if (TFormWykresLockData* g = group(GroupOf(window)))
        g->SetPosition(window, time);
}

// False for an unlocked window, even when that window itself is running.
bool TFormWykresManager::GroupRunning(const WykresWindow* window) const {
    const TFormWykresLockData* g = group(GroupOf(window));
    if (!g)
        return false;
    if (window->Running())
        return true;
    for (int i = 0; i < g->Count(); ++i) {
        if (g->Member(i)->Running())
            return true;
    }
    return false;
}

void TFormWykresManager::NotifyGroup(int number) {
    if (TFormWykresLockData* g = group(number))
        g->NotifyAll();
}

void TFormWykresManager::TileAll() {
    // Placing may not reorder the list, but go by a copy all the same.
    const std::vector<WykresWindow*> windows = FWindows;
    // Goes in list order because each window is placed from the frame its predecessor has just
    // been given.
    for (std::size_t i = 0; i < windows.size(); ++i)
        PlaceWindow(windows[i], i > 0 ? windows[i - 1] : nullptr);
}

void TFormWykresManager::PlaceWindow(WykresWindow* window, WykresWindow* previous) {
    if (!window)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect before = previous ? previous->FrameRect() : QRect();
    window->PlaceAt(PlaceWindowRect(screen->geometry(), window->MinimumFrameSize(),
                                    previous ? &before : nullptr));
}

void WykresTileAll() {
    if (WykresManager)
        WykresManager->TileAll();
}

// Stacks windows downwards from the top right corner, then starts a new column to the left. On a
// 1920x1080 screen with a minimum frame of 300x200, the first is 600 wide at left 1320, top 0; the
// fifth is at top 800; the sixth would end at 1200, so it goes to left 720, top 0.
QRect PlaceWindowRect(const QRect& screen, const QSize& minimumFrame, const QRect* previous) {
    int height = minimumFrame.height();
    int width = 2 * minimumFrame.width();
    int top = screen.top();
    // Written as left plus width because QRect::right() is one less than that sum.
    int left = screen.left() + screen.width() - width;
    if (previous) {
        width = previous->width();
        left = previous->left();
        top = previous->top() + previous->height();
        if (screen.top() + screen.height() < top + height) {
            top = screen.top();
            left -= width;
        }
    }
    // Once the columns reach the left edge, further windows stay there and overlap.
    left = std::max(left, screen.left());
    return QRect(left, top, width, height);
}

// Wayland does not let a client position its own top-level windows. The prefix test also covers
// platform names such as "wayland-egl".
bool WindowsCanBePlaced() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"),
                                                       Qt::CaseInsensitive);
}
