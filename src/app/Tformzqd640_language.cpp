#include "app/Tformzqd640.h"

#include <QAction>
#include <QToolButton>
#include <QTreeWidget>

// The window's language, its configuration command, the first-start pages
// and the about and distributor windows.

void TFormZQD640::ShowFirstStartLanguagePage() {}

void TFormZQD640::ShowFirstStartStampPage() {}

bool TFormZQD640::HasDistributors() const {
    return false;
}

void TFormZQD640::MenuItemBazaClick(QObject* sender) {
    Q_UNUSED(sender);
    ApplyLanguage();
    FSelectedNode = nullptr;
    FShownNode = nullptr;
    TreeViewChange(TreeView->currentItem());
}

void TFormZQD640::ApplyLanguage() {
    FBaseCaption = windowTitle();
    FConnectCaption = MenuItemPolacz->text();
    FConnectButtonCaption = ToolButtonPolacz->text();
    const QString zqdFilter = Msg(QStringLiteral("FILEFILTER")) + QStringLiteral(" (*.zqd)|*.zqd");
    OpenDialog.filter = zqdFilter;
    OpenDialog.mode = filedialog::Mode::Open;
    OpenDialog.defaultExt = QStringLiteral("ZQD");
    OpenDialog.mustExist = true;
    OpenDialog.owner = this;
    SaveDialog.filter = zqdFilter;
    SaveDialog.mode = filedialog::Mode::Save;
    SaveDialog.defaultExt = QStringLiteral("ZQD");
    SaveDialog.fileName = QStringLiteral("BezNazwy.zqd");
    SaveDialog.confirmOverwrite = true;
    SaveDialog.owner = this;
}

void TFormZQD640::MenuItemInfoClick() {}

void TFormZQD640::MenuItemDistributorsClick() {}
