#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace velmora {

// "#rrggbb" and "rgba(r, g, b, a)" for style sheets.
[[nodiscard]] QString promotionHex(QRgb colour);
[[nodiscard]] QString promotionRgba(QRgb colour, double opacity);
// The user's text scaling: the application font's size over the theme's 14 pixels.
[[nodiscard]] double promotionTextScale();

// Cards in equal columns that follow the available width; the cells of a row share the
// tallest card's height, a short last row keeps empty cells.
class ResponsiveCardGrid : public QWidget {
    Q_OBJECT
public:
    using Columns = std::function<int(int width)>;
    ResponsiveCardGrid(Columns columns, int spacing, QWidget *parent = nullptr);

    void setCards(const QList<QWidget *> &cards);
    [[nodiscard]] int columnCount() const { return _columns; }
    [[nodiscard]] const QList<QPointer<QWidget>> &cards() const { return _cards; }
    // Lays the cards out for `width` now, before the first resize arrives.
    void layoutFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _place(int columns);

    Columns _columnsFor;
    QGridLayout *_grid;
    QList<QPointer<QWidget>> _cards;
    int _columns = 0;
};

// One to three columns: three from 1100 × s, two from 760 × s (s the text scale at 13 px).
class PromotionCardGrid final : public ResponsiveCardGrid {
    Q_OBJECT
public:
    explicit PromotionCardGrid(QWidget *parent = nullptr);
    [[nodiscard]] static int columnsFor(int width, double textScale);
};

// The rounded white card with a soft shadow and a border tinted with the accent.
class PromotionCardSurface final : public QFrame {
    Q_OBJECT
public:
    explicit PromotionCardSurface(QWidget *child, std::optional<QColor> accent = std::nullopt, QWidget *parent = nullptr);
};

[[nodiscard]] QWidget *promotionCardHeading(const QString &title, const QString &subtitle, const QString &icon, QColor colour,
                                            QWidget *badge = nullptr);
[[nodiscard]] QWidget *promotionCardInformation(const QString &title, const QString &text, QColor colour,
                                                const QString &icon);
[[nodiscard]] QWidget *promotionInfoPill(const QString &icon, const QString &text);
// A card's main button: brand fill, white text, at least 50 high, rounded.
void promotionPrimaryActionStyle(QPushButton *button);

} // namespace velmora
