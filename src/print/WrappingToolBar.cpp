// A tool bar that goes on in a row below rather than hide a button.
#include "print/WrappingToolBar.h"

#include <QFrame>
#include <QLayout>
#include <QList>

#include <algorithm>

namespace {

constexpr char kSeparator[] = "toolBarSeparator";

// Rows of widgets, each at its own width (never less than it asks for) and
// at the height of the tallest, as many to a row as the width holds.
class RowsLayout final : public QLayout {
public:
    explicit RowsLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(2, 2, 2, 2);
        setSpacing(2);
    }
    ~RowsLayout() override {
        while (QLayoutItem* item = RowsLayout::takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return {rowWidth(), heightForWidth(rowWidth())}; }
    QSize minimumSize() const override {
        int widest = 0;
        for (const QLayoutItem* item : m_items) {
            if (!item->isEmpty())
                widest = std::max(widest, width(item));
        }
        const QMargins m = contentsMargins();
        return {widest + m.left() + m.right(), itemHeight() + m.top() + m.bottom()};
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    int rowWidth() const {
        const QMargins m = contentsMargins();
        int total = m.left() + m.right();
        bool first = true;
        for (const QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            total += width(item) + (first ? 0 : spacing());
            first = false;
        }
        return total;
    }

private:
    static int width(const QLayoutItem* item) {
        return std::max(item->sizeHint().width(), item->minimumSize().width());
    }
    static bool isSeparator(const QLayoutItem* item) {
        return item->widget() && item->widget()->property(kSeparator).toBool();
    }
    int itemHeight() const {
        int height = 0;
        for (const QLayoutItem* item : m_items) {
            if (!item->isEmpty() && !isSeparator(item))
                height = std::max(height, item->sizeHint().height());
        }
        return height;
    }
    // Places the items in rect (when place) and returns the height used.
    int arrange(const QRect& rect, bool place) const {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int height = itemHeight();
        int x = area.left();
        int y = area.top();
        bool rowEmpty = true;
        // A separator is placed only together with the widget after it, so
        // that none is left at the end of a row.
        QLayoutItem* separator = nullptr;
        const auto put = [place, height, &x, &y, this](QLayoutItem* item) {
            if (place)
                item->setGeometry(QRect(x, y, width(item), height));
            x += width(item) + spacing();
        };
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            if (isSeparator(item)) {
                if (place)
                    item->setGeometry(QRect());
                if (!rowEmpty)
                    separator = item;
                continue;
            }
            const int needed = width(item) + (separator ? width(separator) + spacing() : 0);
            if (!rowEmpty && x + needed > area.right() + 1) {
                separator = nullptr;
                x = area.left();
                y += height + spacing();
            }
            if (separator)
                put(separator);
            separator = nullptr;
            put(item);
            rowEmpty = false;
        }
        const QMargins m = contentsMargins();
        return y + height + m.bottom() - rect.top();
    }

    QList<QLayoutItem*> m_items;
};

} // namespace

WrappingToolBar::WrappingToolBar(QWidget* parent) : QWidget(parent) {
    new RowsLayout(this);
}

void WrappingToolBar::addWidget(QWidget* widget) {
    widget->setParent(this);
    layout()->addWidget(widget);
}

void WrappingToolBar::addSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(6);
    line->setProperty(kSeparator, true);
    layout()->addWidget(line);
}

int WrappingToolBar::rowWidth() const {
    return static_cast<const RowsLayout*>(layout())->rowWidth();
}
