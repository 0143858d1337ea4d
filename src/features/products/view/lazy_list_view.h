#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>

namespace velmora {

// A vertical list of equally tall rows that makes widgets only for the rows in view and
// reuses them as it scrolls: a thousand products are a few dozen widgets. The owner says
// how many rows there are and how tall each is, makes a row widget on request and binds it
// to an index. Rows are laid across the viewport's width; the list ends with empty space.
class LazyListView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    using Binder = std::function<void(QWidget *row, int index)>;

    explicit LazyListView(Factory factory, Binder binder, QWidget *parent = nullptr);

    // A new number of rows or height; every row in view is bound again.
    void setRows(int count, int rowHeight);
    // Binds every row in view again (the data behind the indexes changed).
    void rebindAll();
    // Drops the row widgets made so far, e.g. when the factory makes another kind of row.
    void resetWidgets();
    void setFooter(int height);
    void setMaxContentWidth(int width);

    [[nodiscard]] int count() const { return _count; }
    [[nodiscard]] int rowHeight() const { return _rowHeight; }
    // The widget bound to `index` now, or nullptr when that row is not in view.
    [[nodiscard]] QWidget *rowWidget(int index) const;
    // Every row widget alive (in view and kept for reuse).
    [[nodiscard]] int liveWidgets() const { return int(_bound.size() + _spare.size()); }

Q_SIGNALS:
    // The list was pulled down past its top (the wheel or a drag beyond the first row), or F5.
    void refreshRequested();
    // The rows in view were placed again (after a scroll, a resize or new rows).
    void laidOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Bound {
        int index;
        QWidget *widget;
    };
    void _updateScrollBar();
    void _layoutRows(bool rebind);

    Factory _factory;
    Binder _binder;
    int _count = 0;
    int _rowHeight = 80;
    int _footer = 90;
    int _maxWidth = 0;
    QList<Bound> _bound;
    QList<QWidget *> _spare;
    int _overscroll = 0;
};

} // namespace velmora
