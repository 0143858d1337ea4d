#pragma once

#include "features/employees/domain/employee.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QGridLayout;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class AppRouter;
class EmployeeRepository;

// The owner's team: an overview, then one card per employee with its state and permissions.
// No holder: the page calls the repository itself and keeps the current load. Each load
// gets a number, so the answer of an older one (a retry overtaken by a reload) is dropped.
// The form opens on top of it and a save reloads it.
class EmployeesScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1120;
    static constexpr int kTwoCardsFrom = 800;
    static constexpr int kCardSpacing = 16;

    EmployeesScreen(EmployeeRepository &repository, AppRouter *router, QWidget *parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool hasFailed() const { return _failed; }
    [[nodiscard]] const std::optional<QString> &failureMessage() const { return _failure; }
    [[nodiscard]] const QList<Employee> &employees() const { return _employees; }
    [[nodiscard]] int cardsPerRow() const { return _columns; }

    // A new load of the list (start, retry, reload, a save or deletion).
    void reload();
    // Opens the form on top of the list (a new employee without one) and reloads the list
    // when the form comes back saved while the list is still shown.
    QCoro::Task<void> openForm(std::optional<Employee> employee);
    // Asks, deletes and says how it went.
    QCoro::Task<void> deleteEmployee(Employee employee);
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<void> _load();
    void _render();
    void _renderCards();
    void _placeButton();
    [[nodiscard]] int _columnsFor(int pageWidth) const;
    [[nodiscard]] QWidget *_overview() const;
    [[nodiscard]] QWidget *_emptyCard();
    [[nodiscard]] QWidget *_card(const Employee &employee);

    EmployeeRepository &_repository;
    QPointer<AppRouter> _router;
    QList<Employee> _employees;
    std::optional<QString> _failure;
    bool _loading = true;
    bool _failed = false;
    quint64 _generation = 0;
    int _columns = 1;

    QToolButton *_refresh = nullptr;
    QStackedWidget *_area = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_retry = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_list = nullptr;
    QWidget *_cardsHost = nullptr;
    QGridLayout *_cards = nullptr;
    QPushButton *_fab = nullptr;
};

} // namespace velmora
