// Which runs of the run list are ticked, and in which order they were ticked.
#include "charts/RunChecks.h"

#include <algorithm>

// Keeps a tick for each run and, beside it, a list of the ticked indexes, oldest first. Changes go
// through setChecked, which ignores a tick already in the wanted state, so the list holds no index
// twice and a run ticked again keeps its place.
RunChecks::RunChecks(std::vector<int> runNumbers, const std::vector<bool>& ticked)
    : m_runs(std::move(runNumbers)), m_checked(m_runs.size(), false) {
    for (int i = 0; i < count(); ++i)
        setChecked(i, i < static_cast<int>(ticked.size()) && ticked[i]);
}

bool RunChecks::isChecked(int index) const {
    return index >= 0 && index < count() && m_checked[index];
}

void RunChecks::setChecked(int index, bool on) {
    if (index < 0 || index >= count() || m_checked[index] == on)
        return;
    m_checked[index] = on;
    if (on)
        m_order.push_back(index);
    else
        m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
}

void RunChecks::invert() {
    for (int i = 0; i < count(); ++i)
        setChecked(i, !m_checked[i]);
}

void RunChecks::checkAll() {
    for (int i = 0; i < count(); ++i)
        setChecked(i, true);
}

std::vector<int> RunChecks::keepNewest(int keep) {
    std::vector<int> unticked;
    // Ends because each untick takes the front entry off m_order. Ticks made in the order 4, 1, 7
    // with keep 2 return 4 alone.
    while (static_cast<int>(m_order.size()) > std::max(keep, 0)) {
        const int oldest = m_order.front();
        setChecked(oldest, false);
        unticked.push_back(oldest);
    }
    return unticked;
}

int RunChecks::checkedRunId(int index) const {
    return isChecked(index) ? m_runs[index] : -1;
}
