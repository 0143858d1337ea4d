#pragma once

#include "ui/theme/app_styles.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QLabel;

namespace velmora {

// Colours the dashboard gives meanings to.
namespace DashboardColors {
inline constexpr QRgb receive = 0xFF16855B;
inline constexpr QRgb owe = 0xFFD97706;
inline constexpr QRgb fall = 0xFFDC4C4C;
inline constexpr QRgb flat = 0xFF64748B;
inline constexpr QRgb gold = 0xFFD99A16;
inline constexpr QRgb silver = 0xFF75808D;
inline constexpr QRgb bronze = 0xFFB7794B;
inline constexpr QRgb rest = 0xFF757575;
} // namespace DashboardColors

namespace dashboard_parts {
[[nodiscard]] QLabel *text(const QString &text, int pixelSize, int weight, QColor colour);
} // namespace dashboard_parts

// One line of text drawn at most at its font's size and smaller when it does not fit:
// figures shrink rather than wrap.
class FittedText final : public QWidget {
    Q_OBJECT
public:
    FittedText(const QString &text, int pixelSize, int weight, QColor colour, Qt::Alignment alignment, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return _text; }
    void setText(const QString &text);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QFont _font;
    QColor _colour;
    Qt::Alignment _alignment;
};

// The frame of every dashboard card: an icon tile, the title, the subtitle and, with a
// details action, a "جزئیات" button; the content below.
class DashboardSectionWidget final : public QFrame {
    Q_OBJECT
public:
    DashboardSectionWidget(const QString &objectName, const QString &title, const QString &subtitle, const QString &icon,
                           std::function<void()> details, QWidget *parent = nullptr);

    [[nodiscard]] QVBoxLayout *content() const { return _content; }

private:
    QVBoxLayout *_content;
};

} // namespace velmora
