#pragma once

#include "features/promotions/domain/promotion.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class CircularProgress;
class FlowBox;
class PromotionCardGrid;
class StorePromotionCubit;

// A card button whose icon gives way to a small spinner while its action runs.
class PromotionActionButton final : public QPushButton {
    Q_OBJECT
public:
    PromotionActionButton(const QString &text, const QString &icon, QColor iconColour, QColor spinnerColour,
                          QWidget *parent = nullptr);
    void setLoading(bool loading);
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    QLabel *_icon;
    QLabel *_text;
    CircularProgress *_spinner;
    bool _loading = false;
};

// The actions of an offer card: side by side from 380 pixels on (or unbounded), stacked
// below with the settings button first.
class PromotionActionsRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = 380;
    explicit PromotionActionsRow(QWidget *parent = nullptr);
    void addButton(QPushButton *button);
    [[nodiscard]] bool isStacked() const { return _stacked; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *_layout;
    bool _stacked = false;
};

// One special offer as a card: its kind, state, conditions and, when the owner may change
// it, the buttons that configure it and switch it off. It follows the holder's busy ids.
class StorePromotionItem final : public QWidget {
    Q_OBJECT
public:
    StorePromotionItem(StorePromotionEntity promotion, StorePromotionCubit &cubit, QWidget *parent = nullptr);

    [[nodiscard]] const StorePromotionEntity &promotion() const { return _promotion; }

private:
    void _refresh();
    void _configure();
    void _deactivatePromotion();

    StorePromotionEntity _promotion;
    QPointer<StorePromotionCubit> _cubit;
    PromotionActionButton *_configureButton = nullptr;
    PromotionActionButton *_deactivateButton = nullptr;
};

// The special-offers tab of the promotions page: what an offer is, and the offers the
// platform prepared for the store as cards. Wide from 1000 pixels on. A drag past the top
// of the content, or F5, reloads.
class StorePromotionsTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1000;
    explicit StorePromotionsTab(StorePromotionCubit &cubit, QWidget *parent = nullptr);

    [[nodiscard]] bool isWide() const { return _wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onState();
    void _renderContent();
    void _applyWidth();
    void _refresh();

    QPointer<StorePromotionCubit> _cubit;
    std::optional<QString> _lastMessage;
    QList<StorePromotionEntity> _shown;
    bool _wide = false;
    bool _built = false;
    bool _rendered = false; // the heading and cards were filled at least once
    int _pullStartY = -1;

    QStackedWidget *_stack = nullptr;
    QWidget *_loading = nullptr;
    QWidget *_retryHolder = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QWidget *_explainerWide = nullptr;
    QWidget *_explainerNarrow = nullptr;
    QLabel *_listSubtitle = nullptr;
    QLabel *_activeChip = nullptr;
    QWidget *_empty = nullptr;
    PromotionCardGrid *_grid = nullptr;
    CircularProgress *_reloading = nullptr;
};

} // namespace velmora
