#pragma once

#include "ui/theme/app_colors.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

class QPushButton;

// The small pieces the discount pages share: their colours, labels, icon tiles and cards.
namespace velmora::discount_parts {

inline constexpr QRgb kBrand = AppColors::brand;
inline constexpr QRgb kDone = 0xFF16855B;     // a count of live discounts, a completed step
inline constexpr QRgb kPlatform = 0xFF2563A8; // what the platform pays or manages
inline constexpr QRgb kStore = 0xFF424242;    // what the store pays

// A label of the page's own text in the app font (plain text all the same).
[[nodiscard]] QLabel *label(const QString &text, int pixelSize, int weight, AppColors::Role colour, bool wrap = false);
[[nodiscard]] QLabel *label(const QString &text, int pixelSize, int weight, QColor colour, bool wrap = false);
// A product's name: always plain text, on one line cut with an ellipsis to its width,
// the whole name in its tooltip.
class NameLabel final : public QLabel {
public:
    NameLabel(const QString &name, int pixelSize, int weight, QWidget *parent = nullptr);
    void setName(const QString &name);
    [[nodiscard]] const QString &name() const { return _name; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _elide();
    QString _name;
};
// A rounded square tinted with `colour`, holding the icon in `colour`.
[[nodiscard]] QLabel *iconTile(const QString &icon, QColor colour, int size, int iconSize);
// A small rounded chip of `colour` text on its light tint.
[[nodiscard]] QLabel *chip(const QString &text, QColor colour, const QString &objectName);
// A card of the theme with a light border; the style is bound to its object name.
[[nodiscard]] QFrame *card(const QString &objectName, int radius = 16);
// The filled brand button and the quiet text button of the pages' action bars.
void filledButton(QPushButton *button);
void outlinedButton(QPushButton *button);
void textButton(QPushButton *button);

} // namespace velmora::discount_parts
