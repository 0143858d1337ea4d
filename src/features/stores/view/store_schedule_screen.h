#pragma once

#include "features/stores/bloc/store_schedule_state.h"
#include "ui/router/unsaved_changes_guard.h"

#include <QMap>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class ProgressButton;
class StoreScheduleCubit;

// The page "ساعات فعالیت فروشگاه": the week's shifts, the schedule's switch and the closed
// days of one store. Edits stay in its holder until the save button; closed days are
// sent one by one. It asks before it lets itself be left with unsaved edits, and says it
// is done through closeRequested (whoever showed it takes it away).
class StoreScheduleScreen final : public QWidget, public UnsavedChangesGuard {
    Q_OBJECT
public:
    static constexpr int kTwoColumnsFrom = 850;
    static constexpr int kMaxContentWidth = 1120;
    static constexpr int kPagePadding = 16;

    // Picks a time of day, starting at the given one; none when cancelled.
    using TimePicker = std::function<QCoro::Task<std::optional<QTime>>(QWidget *context, QTime initial)>;

    // The page owns the holder, starts its load and closes it with itself. `canManage`
    // is false for a store whose orders the platform delivers: the page is then read-only.
    StoreScheduleScreen(std::unique_ptr<StoreScheduleCubit> cubit, bool canManage, QWidget *parent = nullptr);
    // The page of a store, with its holder from the registry.
    [[nodiscard]] static StoreScheduleScreen *forStore(qint64 storeId, bool canManage, QWidget *parent = nullptr);
    ~StoreScheduleScreen() override;

    [[nodiscard]] StoreScheduleCubit &cubit() const { return *_cubit; }
    [[nodiscard]] bool canManage() const { return _canManage; }
    // Edits are possible: the page may manage and the server lets the owner manage.
    [[nodiscard]] bool isEditable() const;
    // The week beside the closed days (wide) or below them (narrow).
    [[nodiscard]] bool isTwoColumn() const { return _twoColumns; }
    // The width the schedule area has now.
    [[nodiscard]] int availableWidth() const;
    // Weekdays in the page's order: Saturday first, then Sunday to Friday.
    [[nodiscard]] static QList<int> pageOrder();
    [[nodiscard]] static int sortOrder(int weekday);

    // A back action: leaves at once without unsaved edits, else asks first. Resumes true
    // when the page is leaving (closeRequested follows after the current event).
    QCoro::Task<bool> requestLeave();

    [[nodiscard]] bool hasUnsavedChanges() const override;
    QCoro::Task<bool> confirmDiscardChanges() override;

    void setTimePicker(TimePicker picker) { _pickTime = std::move(picker); }

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _renderSchedule(const StoreScheduleRef &schedule);
    void _relayout();
    void _startSave();
    QCoro::Task<void> _save();
    QCoro::Task<void> _pickInterval(int weekday, int index, bool start, QString current);
    QCoro::Task<void> _addException();
    QCoro::Task<void> _deleteException(QDateTime date);
    QWidget *_buildDayCard(const StoreScheduleDay &day, int maxIntervals);
    QWidget *_buildIntervalRow(int weekday, int index, const StoreScheduleInterval &interval);
    QWidget *_buildActivationCard(const StoreSchedule &schedule);
    QWidget *_buildExceptionsCard(const StoreSchedule &schedule);
    void _showError(const QString &message);

    std::unique_ptr<StoreScheduleCubit> _cubit;
    bool _canManage;
    TimePicker _pickTime;
    StoreScheduleState _shown;
    bool _twoColumns = true;
    bool _leaving = false;

    QStackedWidget *_stack = nullptr;
    QWidget *_bodyHost = nullptr;
    QWidget *_savingCover = nullptr;
    QScrollArea *_scroll = nullptr;
    QLabel *_notice = nullptr;
    QWidget *_area = nullptr;
    QBoxLayout *_areaLayout = nullptr;
    QWidget *_weekColumn = nullptr;
    QWidget *_sideColumn = nullptr;
    QVBoxLayout *_weekLayout = nullptr;
    QVBoxLayout *_sideLayout = nullptr;
    QWidget *_bottomBar = nullptr;
    ProgressButton *_saveButton = nullptr;

    // The cards on the page and what each was built from, so that an edit rebuilds only
    // the card it touched.
    QMap<int, QPointer<QWidget>> _dayCards;
    QMap<int, StoreScheduleDay> _dayShown;
    QMap<int, bool> _expanded;
    int _maxShown = -1;
    QPointer<QWidget> _activationCard;
    std::optional<bool> _activeShown;
    QPointer<QWidget> _exceptionsCard;
    std::optional<QList<StoreScheduleException>> _exceptionsShown;
    std::optional<bool> _editableShown;
};

// The subtitle of a day card: "تعطیل" for a closed day, else its shifts ("09:00 تا 17:00، ...").
[[nodiscard]] QString scheduleDaySummary(const StoreScheduleDay &day);

} // namespace velmora
