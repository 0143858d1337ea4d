#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class AppTextField;

// The error of an hour or minute field, or an empty text when `text` is an integer from
// 0 to `max`: "۰ تا " followed by the maximum in Latin digits.
[[nodiscard]] QString timeFieldError(const QString &text, int max);

// The content of the 24-hour time dialog: an hour and a minute field, the clock face
// as an alternative, and the actions.
class NumericTimePicker final : public QWidget {
    Q_OBJECT
public:
    explicit NumericTimePicker(QWidget *parent = nullptr);

    [[nodiscard]] AppTextField *hourField() const { return _hour; }
    [[nodiscard]] AppTextField *minuteField() const { return _minute; }

    // Validates both fields and closes the dialog with the time when both are valid.
    void confirm();
    // Fills the fields from a time chosen elsewhere, with leading zeros.
    void setTime(QTime time);

private:
    bool validate();

    AppTextField *_hour;
    AppTextField *_minute;
    bool _validated = false;
};

// Opens the time dialog over the window of `context`. Resumes with the time (hour 0-23,
// minute 0-59), or nothing when the user cancelled or dismissed the dialog.
QCoro::Task<std::optional<QTime>> showNumericTimePicker(QWidget *context);

} // namespace velmora
