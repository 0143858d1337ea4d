#pragma once

#include "features/promotions/domain/campaign.h"
#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_colors.h"

#include <QDateTime>
#include <QFrame>
#include <QPair>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

inline constexpr QRgb kCampaignBrand = 0xFFFD5E63;

class CampaignKeptRow;
class CampaignStatusRow;

// The campaign decision dialog: a bottom sheet below 700 window pixels, else a dialog.
// True on confirm, false on the close button or "انصراف", none when dismissed otherwise.
class CampaignResponseDialog final {
public:
    static constexpr int kWideBreakpoint = 700;
    // `body` is owned by the dialog; a text is shown as plain text.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, QString title, QWidget *body, QString confirmLabel,
                                                 bool destructive);
    static QCoro::Task<std::optional<bool>> show(QWidget *context, QString title, QString body, QString confirmLabel,
                                                 bool destructive);
};

// One product of an invitation with its status, funding split and decision buttons.
// Built once; when a rule it shows changes (the deadline passed, the page busy), only the
// status, the options and the buttons follow, and not on every tick of the page's clock.
// They change in rows that keep their room (CampaignKeptRow, CampaignStatusRow): the card
// and the page are not laid out again, and only what changed is painted.
class CampaignProductCard final : public QFrame {
    Q_OBJECT
public:
    using Action = std::function<void(const QString &action)>;
    CampaignProductCard(CampaignProduct item, const CampaignInvitation &invitation, QDateTime now, bool disabled,
                        Action onAction, QWidget *parent = nullptr);

    // True when a rule it shows changed.
    bool setMoment(const QDateTime &now, bool disabled);
    // How many times the card showed a set of rules: its build and each change since.
    [[nodiscard]] int buildCount() const { return _builds; }
    [[nodiscard]] const CampaignProduct &item() const { return _item; }

private:
    struct Rules {
        bool canAct = false;
        bool responseOver = false;
        bool canWithdraw = false;
        bool disabled = false;
        bool operator==(const Rules &) const = default;
    };
    [[nodiscard]] Rules _rulesAt(const QDateTime &now, bool disabled) const;
    void _build();
    // The parts that follow the rules; all of them without a `before`.
    void _applyRules(const Rules *before);
    // Waiting for an answer: the deadline passing changes the status and the buttons.
    [[nodiscard]] bool _canBeOver() const;
    // Made hidden, in the buttons' row.
    [[nodiscard]] QPushButton *_detailsButton();
    void _openDetails();

    CampaignProduct _item;
    CampaignInvitation _invitation;
    Rules _rules;
    Action _onAction;
    QWidget *_body = nullptr;
    QHBoxLayout *_top = nullptr;
    CampaignKeptRow *_buttons = nullptr;
    CampaignKeptRow *_optionsPlace = nullptr;
    CampaignStatusRow *_status = nullptr;
    QLabel *_statusOpen = nullptr;
    QLabel *_statusOver = nullptr;
    QToolButton *_options = nullptr;
    QPushButton *_accept = nullptr;
    QPushButton *_reject = nullptr;
    QPushButton *_details = nullptr;
    int _builds = 0;
};

// The products of an invitation in floor((width + 16) / (f × 310 + 16)) columns, 1..3,
// f the text scale limited to 1..1.5.
class CampaignProductGrid final : public ResponsiveCardGrid {
    Q_OBJECT
public:
    using Action = std::function<void(const CampaignProduct &item, const QString &action)>;
    explicit CampaignProductGrid(Action onAction, QWidget *parent = nullptr);

    // New cards only when the invitation changed; otherwise the cards follow the time.
    void show(const CampaignInvitation &invitation, const QDateTime &now, bool disabled);
    [[nodiscard]] static int columnsFor(int width, double textScale);
    [[nodiscard]] QList<CampaignProductCard *> productCards() const;

private:
    Action _onAction;
    std::optional<CampaignInvitation> _shown;
};

[[nodiscard]] QWidget *campaignProductsHeader(int items, const QList<QWidget *> &actions);
[[nodiscard]] QWidget *campaignFacts(const QList<QPair<QString, QString>> &facts);
[[nodiscard]] QFrame *campaignPanel(QWidget *content);
[[nodiscard]] QFrame *campaignInfoPanel(QWidget *content);
[[nodiscard]] QLabel *campaignStatusBadge(const QString &text, bool highlighted);
[[nodiscard]] QWidget *campaignSectionHeader(const QString &title, const QString &description, const QString &icon,
                                             bool opportunities);
[[nodiscard]] QWidget *campaignInvitationHeader(const QString &title, const QString &subtitle, qint64 minimumPercent,
                                                QWidget *body);
[[nodiscard]] QWidget *campaignInvitationEmblem(const QString &icon);
[[nodiscard]] QWidget *campaignInvitationsEmptyState(std::function<void()> onRefresh);
// A label of several lines of texts, plain text, wrapped.
[[nodiscard]] QLabel *campaignText(const QString &text, bool muted = false, int pixelSize = 13, bool bold = false);
// An outlined button in `colour`; with a theme role, in that role's colour of the theme in use.
void campaignOutlinedStyle(QPushButton *button, QRgb colour);
void campaignOutlinedStyle(QPushButton *button, AppColors::Role role);

} // namespace velmora
