#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QList>
#include <QPair>
#include <QRect>

#include <optional>

namespace velmora {

// The Jalali month calendar: right to left, Saturday first, weekday initials with only
// Friday in red, no week numbers, numbers in Latin digits as the date pickers write them. The chosen day is a brand-coloured disc, today's
// number is in the dark primary colour, and days of the neighbouring months are left
// empty and cannot be picked.
class JalaliCalendarWidget final : public QCalendarWidget {
    Q_OBJECT
public:
    explicit JalaliCalendarWidget(QWidget *parent = nullptr);

    // The day drawn as chosen; none while nothing is chosen yet.
    void setChosenDate(std::optional<QDate> date);
    [[nodiscard]] std::optional<QDate> chosenDate() const { return _chosen; }

    // Today, as the calendar marks it; tests set a fixed day.
    void setToday(QDate today);
    [[nodiscard]] QDate today() const { return _today; }

    // The centre of the cell that shows `date` in the last painted page, or (-1, -1).
    [[nodiscard]] QPoint cellCentre(QDate date) const;
    [[nodiscard]] QWidget *daysView() const;

Q_SIGNALS:
    // A day of the shown month was tapped.
    void dayTapped(QDate date);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyArrows();
    void applyLatinYear();
    [[nodiscard]] bool inShownMonth(QDate date) const;
    [[nodiscard]] QDate dateAt(QPoint viewportPos) const;

    QDate _today;
    std::optional<QDate> _chosen;
    mutable QList<QPair<QRect, QDate>> _cells;
};

} // namespace velmora
