/*
 * Lays out two building blocks for the printers pages: a bordered card that stacks a title, a
 * subtitle and a caller's widget, and a row with a title and subtitle beside a switch. The
 * constructors do all the work, and the widgets connect no signals of their own. Callers reach the
 * labels and the switch through the accessors, and can hand a switch row to a card as its child.
 */
#include "features/printing/view/printer_section.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

PrinterSection::PrinterSection(const QString &title, const QString &subtitle, QWidget *child, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("printer-section"));
    // Pages name each card after what it shows: the rule follows a property, not the name.
    setProperty("printerSection", true);
    setAttribute(Qt::WA_StyledBackground);
    // The property is set before the sheet: Qt does not match a property selector again by itself
    // when the property changes later.
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QFrame[printerSection=\"true\"] { background: %1; border: 1px solid %2; border-radius: 22px; }")
            .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    _title = new QLabel(title);
    _title->setObjectName(QStringLiteral("printer-section-title"));
    // A printer's name is shown exactly as typed: QLabel would otherwise detect markup in it and
    // render it.
    _title->setTextFormat(Qt::PlainText);
    _title->setWordWrap(true);
    AppTextStyles::apply(_title, AppTextStyles::title);
    _subtitle = new QLabel(subtitle);
    _subtitle->setObjectName(QStringLiteral("printer-section-subtitle"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setWordWrap(true);
    AppTextStyles::apply(_subtitle, AppTextStyles::description);
    // The column starts at the start edge: a printer's Latin name and its system name, too.
    alignToLineStart(_title);
    alignToLineStart(_subtitle);
    column->addWidget(_title);
    column->addSpacing(8);
    column->addWidget(_subtitle);
    column->addSpacing(20);
    // The layout makes the card the parent, and so the owner, of the child; with null the card
    // holds its two labels only.
    if (child)
        column->addWidget(child);
}

PrinterSwitchRow::PrinterSwitchRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title);
    t->setObjectName(QStringLiteral("printer-switch-title"));
    t->setWordWrap(true);
    AppTextStyles::apply(t, AppTextStyles::label);
    _subtitle = new QLabel(subtitle);
    _subtitle->setObjectName(QStringLiteral("printer-switch-subtitle"));
    _subtitle->setWordWrap(true);
    AppTextStyles::apply(_subtitle, AppTextStyles::description);
    texts->addWidget(t);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    _toggle = new ToggleSwitch;
    row->addWidget(_toggle, 0, Qt::AlignVCenter);
}

} // namespace velmora
