#pragma once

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

// An on/off switch drawn as a track and a knob.
class PrinterToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PrinterToggle(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A switch with its title and subtitle.
class PrinterSwitchRow final : public QWidget {
    Q_OBJECT
public:
    PrinterSwitchRow(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    [[nodiscard]] PrinterToggle *toggle() const { return _toggle; }
    [[nodiscard]] QLabel *subtitleLabel() const { return _subtitle; }

private:
    PrinterToggle *_toggle;
    QLabel *_subtitle;
};

} // namespace velmora
