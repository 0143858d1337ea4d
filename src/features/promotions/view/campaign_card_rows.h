#pragma once

// The rows a campaign product card places its changing parts in by hand, so that a part
// coming, going or changing repaints its row alone and not the whole page.

#include <QList>
#include <QPointer>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

namespace velmora {

// A row that places its children itself: whenever a child comes, goes or measures anew, when
// the direction changes and when it is resized. `remeasure` tells whether its own measures
// changed (the layout above then asks again); `place` sets its children's geometry.
class CampaignPlacedRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    virtual bool remeasure() const = 0;
    virtual void place() = 0;

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// Widgets side by side in equal shares of the width, in reading order, placed by hand. Its
// measures only grow: a widget that goes leaves its room to the others, and one that comes is
// placed before it shows. So a change of what shows paints this row alone: in a layout it
// would lay the whole page out again (each layout tells its parent's), and a widget shown
// for the first time would be painted at its first size, over the card, until laid out.
class CampaignKeptRow final : public CampaignPlacedRow {
public:
    explicit CampaignKeptRow(int spacing, QWidget *parent = nullptr);

    // Shows `shown`, children of the row, in its room, and hides its other children. The row
    // makes room for `later` too, widgets it will show in their stead: they are measured once
    // the row shows, not when they do.
    void showOnly(const QList<QWidget *> &shown, const QList<QWidget *> &later = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool remeasure() const override { return _measure(); }
    void place() override { _place(); }
    bool event(QEvent *event) override;

private:
    // True when the measures grew. The widgets to come only once the row is shown: a widget
    // measured before it is in its window measures again after.
    bool _measure() const;
    void _place();

    int _spacing;
    QList<QPointer<QWidget>> _shown;
    QList<QList<QPointer<QWidget>>> _later;
    mutable QSize _hint{0, 0};
    mutable QSize _minimum{0, 0};
};

// A product's status at the reading start: as it reads before the deadline and, for a product
// still waiting for an answer, as it reads after it, each placed in the same room whether shown
// or not; the row measures as the wider. The deadline passing swaps what shows and paints this
// row alone.
class CampaignStatusRow final : public CampaignPlacedRow {
public:
    explicit CampaignStatusRow(QWidget *parent = nullptr);

    QLabel *add(const QString &icon, QRgb colour, const QString &text);
    void showOnly(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool remeasure() const override;
    void place() override { _place(); }

private:
    void _place();

    QList<QLabel *> _labels;
    mutable QSize _reported;
};

} // namespace velmora
