#pragma once

#include <QList>

class MeasurementDocument;
class QWidget;

// What the chart commands ask of the window that holds them.
class ChartsHost {
public:
    // The window the run list and the charts belong to.
    virtual QWidget* ChartsOwner() = 0;
    // The document the data view shows when its node is also the left
    // tree's current one: what the chart command charts. Null otherwise.
    virtual const MeasurementDocument* ChartedDocument() const = 0;

protected:
    ~ChartsHost() = default;
};

// The chart commands of the main window: the list of the shown document's
// recorded runs, which opens the charts itself, and the same list as the
// picker of the runs the text export writes.
class ChartCommands {
public:
    explicit ChartCommands(ChartsHost& host) : m_host(host) {}

    void MenuItemWykresClick();
    // The runs of the document the user chooses for the text export; none
    // when the user chose none.
    QList<int> SelectRunsForExport(const MeasurementDocument* doc);

private:
    ChartsHost& m_host;
};
