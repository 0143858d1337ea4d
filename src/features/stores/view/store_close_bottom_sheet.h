#pragma once

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QToolButton;

namespace velmora {

class ActiveStoreCubit;
class JalaliCalendarWidget;
class ProgressButton;

// Where the owner picks how long the active store stays closed: until the end of today,
// until a day of the Jalali calendar, or until further notice. All requests go through
// the active-store holder, whose status flag makes the sheet busy.
class StoreCloseBottomSheet final : public QWidget {
    Q_OBJECT
public:
    enum class View { options, calendar, foreverConfirmation };

    // From this window width on the sheet is a dialog of its own width.
    static constexpr int kDialogBreakpoint = 700;
    static constexpr int kDialogWidth = 540;

    StoreCloseBottomSheet(ActiveStoreCubit &cubit, bool isDialog, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context` (a dialog on a wide window, else a
    // bottom sheet) and resumes when it closed, whichever way.
    static QCoro::Task<void> show(QWidget *context, ActiveStoreCubit &cubit);

    [[nodiscard]] bool isDialog() const { return _isDialog; }
    [[nodiscard]] View view() const { return _view; }
    [[nodiscard]] std::optional<QDate> chosenDay() const { return _chosenDay; }
    [[nodiscard]] JalaliCalendarWidget *calendar() const { return _calendar; }

private:
    enum class Close { today, untilDay, forever };

    void _showView(View view);
    void _refresh();
    void _startSubmit(Close kind);
    QCoro::Task<void> _submit(Close kind);
    [[nodiscard]] bool _isMounted() const;
    void _dismiss();
    [[nodiscard]] bool _busy() const;

    QWidget *_buildOptions();
    QWidget *_buildCalendar();
    QWidget *_buildForever();

    ActiveStoreCubit &_cubit;
    bool _isDialog;
    View _view = View::options;
    std::optional<QDate> _chosenDay;

    QLabel *_title = nullptr;
    QToolButton *_back = nullptr;
    QToolButton *_dismissButton = nullptr;
    // One page per view; only the current one is shown, so the sheet fits it.
    QWidget *_views = nullptr;
    QList<QWidget *> _viewPages;
    QList<QWidget *> _footerPages;
    QList<QWidget *> _tiles;
    JalaliCalendarWidget *_calendar = nullptr;
    ProgressButton *_cancel = nullptr;
    ProgressButton *_calendarBack = nullptr;
    ProgressButton *_confirmDate = nullptr;
    ProgressButton *_foreverBack = nullptr;
    ProgressButton *_confirmForever = nullptr;
};

} // namespace velmora
