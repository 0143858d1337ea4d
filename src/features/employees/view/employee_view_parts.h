#pragma once

#include <QLabel>
#include <QLayout>
#include <QList>
#include <QString>

#include <functional>

class QToolButton;

namespace velmora {

// Lays its items out in rows in the reading direction, starting a new row when the next
// item does not fit; used for the permission chips of an employee card.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] int count() const override { return int(_items.size()); }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }
    [[nodiscard]] QSize minimumSize() const override;

private:
    int _arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> _items;
    int _spacing;
};

// One line of text as wide as it needs, cut with an ellipsis when its row gives it less; the
// whole text stays its tooltip.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);
    [[nodiscard]] QString fullText() const { return _full; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _full;
};

namespace employee_parts {

// A plain-text label in the app's font.
[[nodiscard]] QLabel *text(const QString &content, int pixelSize, int weight, QRgb colour, bool wrap = false);

// `inner` centred in a row, at most `maxWidth` wide.
[[nodiscard]] QWidget *centred(QWidget *inner, int maxWidth);

} // namespace employee_parts
} // namespace velmora
