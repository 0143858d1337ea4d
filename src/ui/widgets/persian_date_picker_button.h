#pragma once

#include <QDate>
#include <QPushButton>

#include <optional>

class QLabel;
class QToolButton;

namespace velmora {

class JalaliCalendarWidget;

// A button that shows a chosen Jalali day ("5 مهر 1403") or its label, picks another day
// on a month calendar in a dialog, and clears the choice with a small close mark. It keeps
// no choice of its own: it reports through `selected` and `cleared`, and the caller gives
// the date back with setSelectedDate.
class PersianDatePickerButton final : public QPushButton {
    Q_OBJECT
public:
    explicit PersianDatePickerButton(const QString &label, bool prominent = false, QWidget *parent = nullptr);

    void setSelectedDate(std::optional<QDate> date);
    [[nodiscard]] std::optional<QDate> selectedDate() const { return _date; }
    [[nodiscard]] bool isProminent() const { return _prominent; }
    [[nodiscard]] QString displayedText() const;
    [[nodiscard]] QToolButton *clearButton() const { return _clear; }

    // Opens the calendar dialog, as a press does; gives its calendar.
    JalaliCalendarWidget *openCalendar();

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void selected(QDate date);
    void cleared();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString _label;
    bool _prominent;
    std::optional<QDate> _date;
    QLabel *_caption = nullptr; // prominent look: the label above the date
    QLabel *_text;
    QToolButton *_clear;
};

} // namespace velmora
