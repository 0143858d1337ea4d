#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace velmora {

class AppRouter;
class DashboardCubit;
class SummaryWidget;

// The sales dashboard: a waiting indicator, a retry placeholder, an empty message or the
// cards (header, sales performance with the trend, today against yesterday, settlement
// status, best sellers). The page owns its holder and closes it with itself.
class DashboardScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1120;
    static constexpr int kSideBySideFrom = 760;

    DashboardScreen(std::unique_ptr<DashboardCubit> cubit, AppRouter *router, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    [[nodiscard]] DashboardCubit &cubit() const { return *_cubit; }
    // A back request: to the orders page, never closing this one.
    void back();
    // The width of the content column now.
    [[nodiscard]] int contentWidth() const;
    [[nodiscard]] bool cardsSideBySide() const;
    [[nodiscard]] SummaryWidget *summary() const { return _summary; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _refresh();
    void _relayout();

    std::unique_ptr<DashboardCubit> _cubit;
    QPointer<AppRouter> _router;
    QStackedWidget *_stack = nullptr;
    QWidget *_dashboard = nullptr;
    QWidget *_column = nullptr;
    QBoxLayout *_pair = nullptr;
    SummaryWidget *_summary = nullptr;
};

} // namespace velmora
