#pragma once

#include "features/promotions/bloc/campaign_cubit.h"

#include "features/promotions/view/campaign_request_dialog.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class AppTabSwitcher;
class CircularProgress;
class ProgressButton;


class PromotionCardGrid;

// The campaigns page of the promotions screen: the active store's invitations and own
// requests, and on a second inner page the open campaigns it may ask to join. It opens an
// invitation only through `onOpen`.
class CampaignInvitationsTab final : public QWidget {
    Q_OBJECT
public:
    CampaignInvitationsTab(CampaignCubit &cubit, std::function<void(qint64 invitationId)> onOpen,
                           QWidget *parent = nullptr);

    [[nodiscard]] CampaignRequestDialog *requestPanel() const { return _panel; }
    [[nodiscard]] AppTabSwitcher *switcher() const { return _switcher; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pull's and F5's reload: the list, and the open campaigns' panel when there is one.
    void _reload();
    static QCoro::Task<void> _runReload(QPointer<CampaignInvitationsTab> self);
    void _addRefreshIndicator(QScrollArea *page, const QString &name);
    void _placeRefreshIndicators();
    void _setRefreshing(bool refreshing);
    void _render();
    void _renderCards();
    void _applyWidth();

    QPointer<CampaignCubit> _cubit;
    std::function<void(qint64)> _onOpen;
    std::optional<qint64> _storeId;
    bool _storeKnown = false;

    QStackedWidget *_outer = nullptr; // the first-load indicator, or the pages
    AppTabSwitcher *_switcher = nullptr;
    QStackedWidget *_pages = nullptr;
    QList<QWidget *> _columns;
    QWidget *_errorPanel = nullptr;
    QLabel *_errorText = nullptr;
    QWidget *_empty = nullptr;
    PromotionCardGrid *_grid = nullptr;
    ProgressButton *_more = nullptr;
    QList<CircularProgress *> _refreshIndicators;
    bool _refreshing = false;
    QVBoxLayout *_panelSlot = nullptr;
    QPointer<CampaignRequestDialog> _panel;
};

} // namespace velmora
