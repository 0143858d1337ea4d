#pragma once

#include "ui/theme/app_theme.h"

#include <QColor>
#include <QGuiApplication>
#include <QLabel>

namespace velmora::products_view {

// A plain-text label in the given size, weight and colour. The look goes through the
// label's own style sheet, which the application's rules for labels cannot override.
// `extraRule` adds declarations (a background, padding) to the same rule.
// The start of the line whatever the text's own direction: a Latin product name still stands
// at the right of a right-to-left page.
inline Qt::Alignment startAlignment()
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? (Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter)
                                                                  : (Qt::AlignLeft | Qt::AlignVCenter);
}

inline QLabel *textLabel(const QString &text, int px, int weight, QRgb colour, bool wrap = false,
                         const QString &extraRule = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAlignment(startAlignment());
    setThemedStyleSheet(label, [px, weight, colour, extraRule] {
        return QStringLiteral("QLabel { font-size: %1px; font-weight: %2; color: %3; %4 }")
            .arg(px)
            .arg(weight)
            .arg(QColor::fromRgba(colour).name(QColor::HexArgb), extraRule);
    });
    return label;
}

} // namespace velmora::products_view
