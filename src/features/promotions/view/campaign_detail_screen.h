#pragma once

#include "features/promotions/bloc/campaign_cubit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class AppRouter;

class CampaignProductGrid;
struct CampaignProduct;
struct CampaignState;

// One invitation of the active store (or one own participation request): its products
// as cards with their split and status, the owner's answers, one more product for
// review, and declining the whole invitation. Everything is judged at the holder's server
// clock; a one-second tick makes buttons vanish at the deadline without a request.
class CampaignDetailScreen final : public QWidget {
    Q_OBJECT
public:
    CampaignDetailScreen(CampaignCubit &cubit, AppRouter *router, QWidget *parent = nullptr);
    ~CampaignDetailScreen() override;

    [[nodiscard]] CampaignCubit &cubit() const { return *_cubit; }
    // One tick of the page's clock, as the timer runs it.
    void tick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _onState();
    void _render();
    void _renderHeader();
    void _action(const CampaignProduct &item, const QString &action);
    void _decline();
    void _add();
    static QCoro::Task<void> _runAction(QPointer<CampaignDetailScreen> self, CampaignProduct item, QString action);
    static QCoro::Task<void> _runDecline(QPointer<CampaignDetailScreen> self);
    static QCoro::Task<void> _runAdd(QPointer<CampaignDetailScreen> self);

    QPointer<CampaignCubit> _cubit;
    QPointer<AppRouter> _router;
    QTimer _clock;
    std::optional<QString> _lastMessage;
    bool _inProgress = false;

    QLabel *_title = nullptr;
    QToolButton *_refresh = nullptr;
    QStackedWidget *_stack = nullptr;
    QLabel *_errorText = nullptr;
    QWidget *_progress = nullptr;
    QVBoxLayout *_headerSlot = nullptr;
    QWidget *_header = nullptr;
    QPointer<QPushButton> _addButton;
    QPointer<QPushButton> _declineButton;
    QWidget *_emptyPanel = nullptr;
    CampaignProductGrid *_grid = nullptr;
    struct HeaderRules {
        int items = -1;
        bool canAdd = false;
        bool canDecline = false;
        bool disabled = false;
        bool sellerRequest = false;
        bool operator==(const HeaderRules &) const = default;
    } _headerRules;
};

} // namespace velmora
