#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The folder picker of the scanner's move command: the scanner's
// directories as a tree, each node carrying its folder's IDENT as a number
// (the root 0). OK is offered only for a chosen folder whose number is
// neither of the two excluded ones.
class TFormFolders : public QDialog {
    Q_OBJECT
public:
    TFormFolders(QWidget* owner, quint32 excluded1, quint32 excluded2);
    ~TFormFolders() override;

    void TreeViewChange();
    void ButtonOKClick();
    void ButtonAnulujClick();

    // The chosen folder's number; 0 when none is chosen.
    quint32 ChosenFolder() const;

    QLabel* LabelFolders = nullptr;
    QTreeWidget* TreeView = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonAnuluj = nullptr;

private:
    void FormCreate();

    quint32 FExcluded1 = 0;
    quint32 FExcluded2 = 0;
};

// The live folder picker, or null.
extern TFormFolders* FormFolders;
