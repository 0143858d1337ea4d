#pragma once

#include "ui/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QFrame>
#include <QString>

class QLabel;

namespace velmora {

// The card the printers pages are built of: a title, a grey subtitle and a child.
class PrinterSection final : public QFrame {
    Q_OBJECT
public:
    PrinterSection(const QString &title, const QString &subtitle, QWidget *child, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *titleLabel() const { return _title; }
    [[nodiscard]] QLabel *subtitleLabel() const { return _subtitle; }

private:
    QLabel *_title;
    QLabel *_subtitle;
};

// A switch with its title and subtitle.
class PrinterSwitchRow final : public QWidget {
    Q_OBJECT
public:
    PrinterSwitchRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    [[nodiscard]] ToggleSwitch *toggle() const { return _toggle; }
    [[nodiscard]] QLabel *subtitleLabel() const { return _subtitle; }

private:
    ToggleSwitch *_toggle;
    QLabel *_subtitle;
};

} // namespace velmora
