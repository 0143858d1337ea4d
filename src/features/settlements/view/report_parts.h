#pragma once

#include "ui/theme/app_styles.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velmora {

// Colours the settlement pages give meanings: money the store receives, money it owes, a
// closed account.
namespace SettlementColors {
inline constexpr QRgb receive = 0xFF16855B;
inline constexpr QRgb owe = 0xFFD97706;
inline constexpr QRgb neutral = 0xFF757575;
} // namespace SettlementColors

class CircularProgress;

// A button whose icon and text sit together in the middle (the toolkit's own keeps them
// apart in a right-to-left style-sheet button), with a small ring while it works.
class ContentButton final : public QPushButton {
    Q_OBJECT
public:
    // `filled`: the brand fill with white content; else an outline in the brand colour.
    ContentButton(const QString &objectName, const QString &icon, const QString &text, bool filled, int height,
                  QWidget *parent = nullptr);

    void setContent(const QString &icon, const QString &text);
    void setLoading(bool loading);
    [[nodiscard]] QString label() const;

private:
    QLabel *_icon;
    QLabel *_text;
    CircularProgress *_ring;
    QColor _colour;
};

namespace settlement_parts {


// An amount without its sign: Latin digits grouped by threes with ",".
[[nodiscard]] QString unsignedAmount(qint64 value);

// A date or number text kept in its own left-to-right order inside a right-to-left line.
[[nodiscard]] QString isolated(const QString &text);

// A plain-text label in the app's font at a pixel size, weight and colour.
[[nodiscard]] QLabel *text(const QString &text, int pixelSize, int weight, QColor colour, bool wrap = false);

// The white card of these pages: an icon tile, a title, a subtitle and the content below.
struct Card {
    QFrame *frame = nullptr;
    QVBoxLayout *content = nullptr;
};
[[nodiscard]] Card card(const QString &objectName, const QString &icon, const QString &title, const QString &subtitle);

// `inner` centred in a row, at most `maxWidth` wide.
[[nodiscard]] QWidget *centred(QWidget *inner, int maxWidth);

} // namespace settlement_parts
} // namespace velmora
