#pragma once

#include "features/settlements/data/models/settlement_record.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

class AppRouter;
class AppTabSwitcher;
class CircularProgress;
class ContentButton;
class LazyListView;
class PersianDatePickerButton;
class SettlementCubit;
struct SettlementState;

// The settlements page: the balance preview of a chosen range ("مانده جاری") and the paged
// list of settlement documents ("تسویه‌های ثبت‌شده") over one holder, which the page owns
// and closes with itself.
class SettlementScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    static constexpr int kDatesSideBySideFrom = 390;
    static constexpr int kThreeTilesFrom = 480;

    SettlementScreen(std::unique_ptr<SettlementCubit> cubit, AppRouter *router, QWidget *parent = nullptr);
    ~SettlementScreen() override;

    [[nodiscard]] SettlementCubit &cubit() const { return *_cubit; }
    [[nodiscard]] AppTabSwitcher *tabs() const { return _tabs; }
    // The inner widths the responsive rules read.
    [[nodiscard]] int filterContentWidth() const;
    [[nodiscard]] int summaryContentWidth() const;
    // How many documents the list holds now (cards exist only for those in view).
    [[nodiscard]] int cardCount() const;
    [[nodiscard]] LazyListView *list() const { return _list; }
    // Scrolls until the card of document `id` is in view; false when the list has no such document.
    bool scrollTo(qint64 id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _renderBalance(const SettlementState &s);
    void _renderHistory(const SettlementState &s);
    void _relayout();
    void _calculate();
    void _back();
    [[nodiscard]] int _cardHeight(int width);

    std::unique_ptr<SettlementCubit> _cubit;
    QPointer<AppRouter> _router;
    std::optional<QString> _shownError;
    AppTabSwitcher *_tabs = nullptr;
    QStackedWidget *_pages = nullptr;
    // Balance tab
    QFrame *_filterCard = nullptr;
    QBoxLayout *_datesRow = nullptr;
    PersianDatePickerButton *_fromButton = nullptr;
    PersianDatePickerButton *_toButton = nullptr;
    ContentButton *_calculateButton = nullptr;
    QFrame *_summaryCard = nullptr;
    QStackedWidget *_summaryBody = nullptr;
    QLabel *_heroLabel = nullptr;
    QLabel *_heroAmount = nullptr;
    QLabel *_heroArrow = nullptr;
    QFrame *_hero = nullptr;
    QGridLayout *_tiles = nullptr;
    QList<QWidget *> _tileWidgets;
    QList<QLabel *> _tileValues;
    // History tab
    QStackedWidget *_historyPages = nullptr;
    QLabel *_historyMessage = nullptr;
    LazyListView *_list = nullptr;
    // The documents as the list last showed them.
    QList<SettlementRecord> _shown;
    QWidget *_measurer = nullptr;
    int _measuredWidth = -1;
    int _measuredHeight = 0;
    QWidget *_moreRow = nullptr;
    QPushButton *_moreButton = nullptr;
    CircularProgress *_moreSpinner = nullptr;
    QLabel *_moreChevron = nullptr;
};

} // namespace velmora
