#pragma once

#include "core/json/json.h"
#include "features/promotions/domain/campaign.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

namespace velmora {

class AppTextField;

struct CampaignProposalOptions {
    std::optional<QString> campaignTitle;       // shown above the form (participation requests)
    std::optional<CampaignInvitation> invitation; // the invitation to add to; none for a request
    std::optional<qint64> minimumPercent;       // else the invitation's
    QList<ProductMinimalEntity> products;
};

// The form in which the owner proposes one product with the store's share of the
// discount, the units and the purchase limits. It only collects and checks; its result is
// the request body, or none when cancelled. A bottom sheet below 700 window pixels.
class CampaignProposalDialog final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 700;
    static QCoro::Task<std::optional<Json>> ask(QWidget *context, CampaignProposalOptions options);

    explicit CampaignProposalDialog(CampaignProposalOptions options, QWidget *parent = nullptr);

    // Validates every field; the body when all pass.
    [[nodiscard]] std::optional<Json> submit();
    [[nodiscard]] static qint64 number(const QString &text);

private:
    [[nodiscard]] qint64 _minimum() const;
    [[nodiscard]] std::optional<qint64> _price() const;
    [[nodiscard]] bool _validLimits() const;
    void _refresh();
    [[nodiscard]] QString _productError() const;
    [[nodiscard]] QString _shareError() const;
    [[nodiscard]] QString _stockError() const;
    [[nodiscard]] QString _orderError() const;
    [[nodiscard]] QString _customerError() const;

    CampaignProposalOptions _options;
    std::optional<ProductMinimalEntity> _chosen;
    bool _pickerUsed = false;
    QComboBox *_picker = nullptr;
    QLabel *_pickerError = nullptr;
    AppTextField *_share = nullptr;
    AppTextField *_stock = nullptr;
    AppTextField *_order = nullptr;
    AppTextField *_customer = nullptr;
    QCheckBox *_limitCustomer = nullptr;
    QPlainTextEdit *_note = nullptr;
    QLabel *_noteCounter = nullptr;
    QWidget *_sharePanel = nullptr;
    QLabel *_shareText = nullptr;
    QWidget *_summary = nullptr;
    QLabel *_summaryText = nullptr;
    QScrollArea *_scroll = nullptr;
};

} // namespace velmora
