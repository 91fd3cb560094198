#include "app/Tformzqd640.h"

#include "documents/MeasurementDocument.h"
#include "documents/TreeNode.h"
#include "platform/MessageBoxes.h"

#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Draws a selected node of the left tree as unselected when no document
// command can act on it.
class LeftTreeDelegate : public QStyledItemDelegate {
public:
    LeftTreeDelegate(TFormZQD640* window, QObject* parent)
        : QStyledItemDelegate(parent), m_window(window) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        if (!m_window->TreeNodeDrawnSelected(TreeNode::fromIndex(index)))
            option->state &= ~QStyle::State_Selected;
    }

private:
    TFormZQD640* m_window;
};

bool isDocumentType(const MeasurementDocument& doc, std::initializer_list<const char*> codes) {
    for (const char* code : codes) {
        if (doc.valueIs(QStringLiteral("TYPE"), QString::fromLatin1(code)))
            return true;
    }
    return false;
}

// Whether a recorded run of the document can be charted: a run of type 1
// that has samples (or does not say how many).
bool hasChartableRun(const MeasurementDocument& doc) {
    bool ok = false;
    int runs = doc.value(QStringLiteral("06COUNT")).toInt(&ok);
    if (!ok)
        runs = 0;
    for (int i = 1; i <= runs; ++i) {
        const QString n = QString::number(i);
        const int typeLine = doc.indexOfKey(QStringLiteral("06TYPE") + n);
        if (typeLine < 0)
            continue;
        bool typeOk = false;
        if (ValueOfLine(doc.at(typeLine)).toInt(&typeOk) != 1 || !typeOk)
            continue;
        const int countLine = doc.indexOfKey(QStringLiteral("06DATACOUNT") + n);
        if (countLine < 0)
            return true;
        bool countOk = false;
        if (ValueOfLine(doc.at(countLine)).toInt(&countOk) > 0 && countOk)
            return true;
    }
    return false;
}

} // namespace

void TFormZQD640::installTreeDelegates() {
    TreeView->setItemDelegate(new LeftTreeDelegate(this, TreeView));
}

TreeNode* TFormZQD640::AddDocumentNode(int openFileIndex, const QString& caption,
                                       std::unique_ptr<MeasurementDocument> document) {
    if (!FOpenFiles || openFileIndex < 0 || openFileIndex >= FOpenFiles->count() || !document)
        return nullptr;
    auto* node = new TreeNode(caption, ImageList.get());
    node->setDocument(std::move(document));
    TreeView->addTopLevelItem(node);
    FOpenFiles->setObject(openFileIndex, reinterpret_cast<TStringList::Object>(node));
    node->setImageIndex(FOpenFiles->at(openFileIndex).isEmpty() ? 4 : 3);
    TreeView->setCurrentItem(node);
    // Selecting an item that already was current sends no change of its own.
    if (FSelectedNode != node)
        TreeViewChange(node);
    return node;
}

void TFormZQD640::DeleteNodeRecursive(QTreeWidgetItem* node) {
    if (!node)
        return;
    while (node->childCount() > 0)
        DeleteNodeRecursive(node->child(node->childCount() - 1));
    if (node->treeWidget() == TreeView) {
        if (TreeNode* tn = asNode(node)) {
            tn->takeDocument().reset();
            if (FOpenFiles) {
                const int line = FOpenFiles->indexOfObject(tn);
                if (line >= 0)
                    FOpenFiles->removeAt(line);
            }
            if (FSelectedNode == tn)
                FSelectedNode = nullptr;
            if (FDeviceRoot == tn)
                FDeviceRoot = nullptr;
        }
    }
    // Deleting the current item makes the tree pick another one and report
    // it; the callers refresh the selection themselves once they are done.
    QTreeWidget* tree = node->treeWidget();
    const QSignalBlocker blocker(tree);
    if (FShownNode == node)
        FShownNode = nullptr;
    delete node;
}

void TFormZQD640::UpdateCaption() {
    QString caption = FBaseCaption;
    TreeNode* node = asNode(TreeView->currentItem());
    if (node && !node->parent() && node != FDeviceRoot) {
        QString name;
        if (FOpenFiles) {
            const int line = FOpenFiles->indexOfObject(node);
            if (line >= 0 && !FOpenFiles->at(line).isEmpty())
                name = QFileInfo(FOpenFiles->at(line)).fileName();
        }
        if (!name.isEmpty() && !FBaseCaption.isEmpty())
            caption = name + QStringLiteral(" - ") + FBaseCaption;
        if (node->imageIndex() != 3)
            caption += QStringLiteral(" *");
    }
    if (caption != windowTitle())
        setWindowTitle(caption);
}

bool TFormZQD640::IsNodeSaved(QTreeWidgetItem* item) const {
    if (!item)
        return true;
    for (int i = 0; i < item->childCount(); ++i) {
        if (!IsNodeSaved(item->child(i)))
            return false;
    }
    const TreeNode* node = asNode(item);
    return !(node && node->document() && node->imageIndex() != 3);
}

bool TFormZQD640::HasUnsavedDocuments() const {
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = TreeView->topLevelItem(i);
        if (top == FDeviceRoot) {
            for (int c = 0; c < top->childCount(); ++c) {
                if (!IsNodeSaved(top->child(c)))
                    return true;
            }
        } else if (!IsNodeSaved(top)) {
            return true;
        }
    }
    return false;
}

bool TFormZQD640::TreeNodeDrawnSelected(QTreeWidgetItem* item) const {
    TreeNode* node = asNode(item);
    if (!node || (FOpenFiles && FOpenFiles->indexOfObject(node) >= 0))
        return true;
    if (!FPort)
        return false;
    if (node == FDeviceRoot)
        return true;
    if (node->topLevelAncestor() == FDeviceRoot && node->document() &&
        node->document()->hasKey(QStringLiteral("TYPE")))
        return isDocumentType(*node->document(), {"0", "3", "6", "8", "9"});
    return false;
}

void TFormZQD640::TreeViewChange(QTreeWidgetItem* item) {
    const bool hasNodes = TreeView->topLevelItemCount() > 0;
    if (TreeViewData->isHidden() == hasNodes) {
        TreeViewData->setVisible(hasNodes);
        PanelClient->setFrameStyle(hasNodes ? (QFrame::Panel | QFrame::Sunken)
                                            : (QFrame::Box | QFrame::Plain));
    }
    if (!item)
        item = TreeView->currentItem();
    TreeNode* node = asNode(item);
    TreeNode* selected = asNode(TreeView->currentItem());

    const bool documentSelected =
        selected && selected != FDeviceRoot && !selected->parent() && selected->document();
    const MeasurementDocument* doc = documentSelected ? selected->document() : nullptr;
    const bool saved = documentSelected && selected->selectedIndex() == 3;
    const auto typeIs = [doc](std::initializer_list<const char*> codes) {
        return doc && isDocumentType(*doc, codes);
    };

    for (QObject* c :
         {static_cast<QObject*>(MenuItemZamknij), static_cast<QObject*>(ToolButtonZamknij),
          static_cast<QObject*>(MenuItemZapiszJako), static_cast<QObject*>(MenuItemPopupZapiszJako),
          static_cast<QObject*>(MenuItemModyfikuj), static_cast<QObject*>(ToolButtonModyfikuj),
          static_cast<QObject*>(MenuItemPopupModyfikuj)})
        setCommandEnabled(c, documentSelected);
    setCommandEnabled(MenuItemZapisz, documentSelected && !saved);
    setCommandEnabled(MenuItemPopupZapisz, documentSelected && !saved);
    setCommandEnabled(ToolButtonZapisz,
                      MenuItemZapisz->isEnabled() || MenuItemPopupZapiszJako->isEnabled());
    const bool printable = typeIs({"3", "8", "9"});
    for (QObject* c :
         {static_cast<QObject*>(MenuItemPodglad), static_cast<QObject*>(MenuItemDrukuj),
          static_cast<QObject*>(ToolButtonPodglad), static_cast<QObject*>(ToolButtonDrukuj)})
        setCommandEnabled(c, printable);
    const bool report = typeIs({"9"});
    setCommandEnabled(MenuItemRaport, report);
    setCommandEnabled(MenuItemPopupRaport, report);
    setCommandEnabled(MenuItemRaportZapisz, report && saved);
    setCommandEnabled(MenuItemPopupZapiszJakoRTF, report && saved);
    const bool runs = typeIs({"6"}) && saved;
    setCommandEnabled(MenuItemZapiszJakoTXT, runs);
    setCommandEnabled(MenuItemPopupZapiszJakoTXT, runs);
    const bool chartable = runs && hasChartableRun(*doc);
    setCommandEnabled(MenuItemWykres, chartable);
    setCommandEnabled(ToolButtonWykres, chartable);

    const bool entry = node && node->parent();
    setCommandEnabled(MenuItem0x01, entry);
    setCommandEnabled(MenuItem0x04, entry);
    setCommandEnabled(MenuItem0x06, entry && MenuItem0x06->isVisible());
    const bool memory = (entry || (selected && selected == FDeviceRoot)) &&
                        MenuItemPolacz->isEnabled() && portOpen();
    setCommandEnabled(MenuItemZQD640->menuAction(), memory);
    setCommandEnabled(ToolButtonZQD640, memory);
    const bool importable = entry && node->topLevelAncestor() == FDeviceRoot && node->document() &&
                            node->document()->hasKey(QStringLiteral("TYPE")) &&
                            isDocumentType(*node->document(), {"3", "6", "8", "9"});
    setCommandEnabled(MenuItemImportuj, importable);
    setCommandEnabled(ToolButtonImportuj, importable);

    FSelectedNode = node && node == TreeView->currentItem() && node->document() ? node : nullptr;
    TreeViewDataChange(FSelectedNode);
}

void TFormZQD640::TreeViewDataChange(QTreeWidgetItem* node) {
    if (node == FShownNode && node)
        return;
    TreeViewData->clear();
    FShownNode = node;
    UpdateCaption();
}

void TFormZQD640::MenuItemZamknijClick() {
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node || node == FDeviceRoot || node->parent())
        return;
    if (!IsNodeSaved(node)) {
        const QString text = MsgShown(QStringLiteral("CLOSE_INFO1")) + QStringLiteral("\r\n") +
                             MsgShown(QStringLiteral("CLOSE_INFO2"));
        if (!msgbox::ask(this, Msg(QStringLiteral("QUESTION")), text))
            return;
    }
    DeleteNodeRecursive(node);
    TreeViewChange(nullptr);
}

void TFormZQD640::MenuItemOtworzClick() {}
void TFormZQD640::MenuItemZapiszClick(QObject*) {}
void TFormZQD640::MenuItemZapiszJakoClick(QObject*) {}
void TFormZQD640::MenuItemZapiszJakoTXTClick(QObject* sender) {
    MenuItemZapiszJakoClick(sender);
}
void TFormZQD640::MenuItemImportujClick() {}
void TFormZQD640::MenuItemModyfikujClick() {}
