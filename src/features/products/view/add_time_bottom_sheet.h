#pragma once

#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

class ProductFormCubit;

// Picks a time of day; none when the owner cancelled.
using ProductTimePicker = std::function<QCoro::Task<std::optional<QTime>>(QWidget *context)>;

// The sheet "افزودن بازه زمانی": a start and an end; the range is added to the form's holder
// when the end lies after the start and it overlaps no range of the form.
class AddTimeBottomSheet final : public QWidget {
    Q_OBJECT
public:
    AddTimeBottomSheet(ProductFormCubit *cubit, ProductTimePicker picker, QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *confirmButton() const { return _confirm; }
    void submit();

private:
    QCoro::Task<void> _pick(bool start);
    void _refresh();

    ProductFormCubit *_cubit;
    ProductTimePicker _picker;
    std::optional<QTime> _start;
    std::optional<QTime> _end;
    QLabel *_startText;
    QLabel *_endText;
    QPushButton *_confirm;
};

// Opens the sheet over the window of `context`; resumes when it closed.
QCoro::Task<void> showAddTimeBottomSheet(QWidget *context, ProductFormCubit *cubit, ProductTimePicker picker = {});

} // namespace velmora
