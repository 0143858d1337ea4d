#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <vector>

namespace velmora {

// A vertical list that makes widgets only for the rows in view and reuses them as it
// scrolls: a thousand products are a few dozen widgets. The owner says how many rows there
// are and how tall each is (one height for all, or each row's height for the row width),
// makes a row widget on request and binds it to an index. Rows are laid across the
// viewport's width (up to a maximum, centred); an optional header widget above the rows and
// footer widget below them scroll with the list.
class LazyListView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *()>;
    using Binder = std::function<void(QWidget *row, int index)>;
    // The height of row `index` when it is `width` wide.
    using HeightOf = std::function<int(int index, int width)>;

    explicit LazyListView(Factory factory, Binder binder, QWidget *parent = nullptr);

    // A new number of equally tall rows or a new height; every row in view is bound again.
    void setRows(int count, int rowHeight);
    // Rows of their own heights, asked of `heightOf` as rows come and when the width changes.
    void setRowHeights(HeightOf heightOf);
    // A new number of rows of their own heights: the rows before `unchanged` keep their
    // heights and widgets; the rest are measured and bound again.
    void setCount(int count, int unchanged);
    // These rows show other content: measured and bound again, the others left alone.
    void rowsChanged(const QList<int> &indexes);
    // Binds every row in view again (the data behind the indexes changed).
    void rebindAll();
    // Drops the row widgets made so far, e.g. when the factory makes another kind of row.
    void resetWidgets();
    // Empty space below the last row (no footer widget).
    void setFooter(int height);
    void setMaxContentWidth(int width);
    // Space around the header, the rows and the footer, and between two rows.
    void setContentMargins(const QMargins &margins);
    void setSpacing(int spacing);
    // A widget above the rows, `gap` apart from them, as tall as it asks for the width; the
    // list takes it over. It is placed again whenever its layout changes or it is hidden.
    void setHeaderWidget(QWidget *header, int gap);
    // The same below the rows.
    void setFooterWidget(QWidget *footer, int gap);

    [[nodiscard]] int count() const { return _count; }
    [[nodiscard]] int rowHeight() const { return _rowHeight; }
    // The widget bound to `index` now, or nullptr when that row is not in view.
    [[nodiscard]] QWidget *rowWidget(int index) const;
    // Every row widget alive (in view and kept for reuse).
    [[nodiscard]] int liveWidgets() const { return int(_bound.size() + _spare.size()); }
    // The top of row `index` in the list's content, for scrolling to it.
    [[nodiscard]] int rowTop(int index);
    // Scrolls row `index` to the top of the view unless its first `height` pixels show already.
    void bringIntoView(int index, int height);

Q_SIGNALS:
    // The list was pulled down past its top (the wheel or a drag beyond the first row), or F5.
    void refreshRequested();
    // The rows in view were placed again (after a scroll, a resize or new rows).
    void laidOut();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Bound {
        int index;
        QWidget *widget;
    };
    [[nodiscard]] int _rowWidth() const;
    [[nodiscard]] int _extraHeight(QWidget *widget, int gap) const;
    // Heights of rows [from, count) for the current row width.
    void _measure(int from);
    [[nodiscard]] int _top(int index) const;
    [[nodiscard]] int _indexAt(int y) const;
    void _updateScrollBar();
    void _layoutRows(bool rebind, int rebindFrom = -1, const QList<int> &rebindOnly = {});

    Factory _factory;
    Binder _binder;
    HeightOf _heightOf;
    int _count = 0;
    int _rowHeight = 80;
    int _footer = 90;
    int _maxWidth = 0;
    int _spacing = 0;
    QMargins _margins;
    QPointer<QWidget> _header;
    int _headerGap = 0;
    QPointer<QWidget> _footerWidget;
    int _footerGap = 0;
    // For rows of their own heights: each row's top within the rows' block (count + 1
    // entries, the last one the block's height), measured at `_measuredWidth`.
    std::vector<int> _tops;
    int _measuredWidth = -1;
    QList<Bound> _bound;
    QList<QWidget *> _spare;
    bool _placing = false;
};

} // namespace velmora
