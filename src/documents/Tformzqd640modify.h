#pragma once

#include "documents/PropertyEditorModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QTabBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QWidget;

// The property editor: named rows of text on tabbed pages, a name column and
// a value column. A value is typed into its cell, or, for a row with a pick
// list, chosen from a drop-down list laid over the cell. The grid shows one
// page at a time; a page's rows take the grid's values when another page is
// shown or "OK" is pressed.
class TFormZQD640Modify : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { ResultOk = 1, ResultCancel = 2 };

    // A compact window sizes itself to the whole row texts (label and
    // value), a wide one to twice the labels.
    TFormZQD640Modify(QWidget* owner, bool compactWidth);
    ~TFormZQD640Modify() override;

    // The number of rows added so far; the pick list may be empty.
    int AddRow(const QString& page, const QString& label, const QString& value, int key,
               const QStringList& pickList = {});
    int RowInt(int n) const { return FRows.RowInt(n); }
    QString RowValue(int n) const { return FRows.RowValue(n); }
    PropertyEditorModel& rows() { return FRows; }
    const PropertyEditorModel& rows() const { return FRows; }

    // Prepares the window and shows it modally; 1 after "OK", 2 after
    // "Anuluj".
    int ShowModal();

    // Prepares the window for showing: the drop-down, the pages, the size.
    void FormShow();
    // Another tab selected: the shown page keeps the grid's values, the
    // grid then shows the selected page.
    void TabControlChange();
    // Shows the drop-down over the current cell when it is a value cell of a
    // row with a pick list, hides it otherwise.
    void PlaceCombo();
    void ComboToCell(int index);
    void ToolButtonOKClick();
    void ToolButtonAnulujClick();

    int shownPage() const { return FShownPage; }
    QComboBox* combo() const { return FCombo; }
    int minimumWindowWidth() const { return FMinWidth; }

    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButtonOK = nullptr;
    QToolButton* ToolButtonAnuluj = nullptr;
    QWidget* TabControl = nullptr;
    QTableWidget* StringGrid = nullptr;
    QTabBar* TabBar = nullptr;

protected:
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void commitCellEditor();
    int rowHeight() const;

    bool FCompactWidth = false;
    int FShownPage = -1;
    int FMinWidth = 0;
    PropertyEditorModel FRows;
    QComboBox* FCombo = nullptr;
};

// The live property editor while its driver runs; null otherwise.
extern TFormZQD640Modify* FormZQD640Modify;
