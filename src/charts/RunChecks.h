#pragma once

#include <vector>

// The ticks of a run list: which items are ticked, and the order in which
// they were ticked, oldest first. The list window mirrors its check boxes
// here, so that the rules of its buttons are reached without a window.
class RunChecks {
public:
    // One entry per list item: the item's run number and whether it starts
    // ticked. The ticked items enter the order in list order.
    RunChecks(std::vector<int> runNumbers, const std::vector<bool>& ticked);

    int count() const { return static_cast<int>(m_runs.size()); }
    bool isChecked(int index) const;
    // Ticking appends the item to the order, unticking takes it out.
    void setChecked(int index, bool on);
    // "Zamień": every tick inverted, item by item in list order.
    void invert();
    // "Wszystko": every unticked item ticked, in list order.
    void checkAll();
    // Keeps the `keep` items ticked last and unticks the older ones; returns
    // the indexes it unticked.
    std::vector<int> keepNewest(int keep);

    // The run number of a ticked item; -1 for an unticked item or an index
    // outside the list.
    int checkedRunId(int index) const;
    const std::vector<int>& checkOrder() const { return m_order; }

    // The picker's buttons: "OK" needs a ticked run, "Wszystko" an unticked one.
    bool okEnabled() const { return !m_order.empty(); }
    bool allEnabled() const { return static_cast<int>(m_order.size()) != count(); }

private:
    std::vector<int> m_runs;
    std::vector<bool> m_checked;
    std::vector<int> m_order;
};
