#pragma once

#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;

namespace velmora {

// A 24-hour clock face: the hours on two rings (00-11 outside, 12-23 inside), then the
// minutes around one ring. Pressing or dragging sets the value under the pointer;
// letting go of an hour moves on to the minutes.
class ClockDial final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { hours, minutes };

    explicit ClockDial(QWidget *parent = nullptr);

    [[nodiscard]] QTime time() const { return _time; }
    void setTime(QTime time);
    [[nodiscard]] Mode mode() const { return _mode; }
    void setMode(Mode mode);

    // Where the label of `value` (an hour 0-23 or a minute 0-59) sits in its mode.
    [[nodiscard]] QPoint pointFor(int value, Mode mode) const;
    [[nodiscard]] QSize sizeHint() const override { return {256, 256}; }

Q_SIGNALS:
    void timeChanged(QTime time);
    void modeChanged(velmora::ClockDial::Mode mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QPointF centre() const;
    [[nodiscard]] qreal outerRadius() const;
    [[nodiscard]] qreal innerRadius() const;
    void pick(QPointF pos);

    QTime _time{12, 0};
    Mode _mode = Mode::hours;
};

// The clock-face dialog's content: the chosen time above the dial, and the actions.
class ClockTimePicker final : public QWidget {
    Q_OBJECT
public:
    explicit ClockTimePicker(QTime initial, QWidget *parent = nullptr);
    [[nodiscard]] ClockDial *dial() const { return _dial; }

private:
    void refresh();

    ClockDial *_dial;
    QPushButton *_hour;
    QPushButton *_minute;
};

// Opens the clock face over the window of `context`, set to `initial`. Resumes with the
// chosen time, or nothing when the user cancelled or dismissed it.
QCoro::Task<std::optional<QTime>> showClockTimePicker(QWidget *context, QTime initial = QTime(12, 0));

} // namespace velmora
