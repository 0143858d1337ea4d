#pragma once

#include "features/printing/data/printer_records.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppRouter;
class PrintersCubit;

// The printers of this computer: the automatic-printing switch, the configured printers
// with a test print, editing and deleting, and the way to add one. Builds from the
// holder's state; the holder belongs to the registry and is never closed here.
class PrintersScreen final : public QWidget {
    Q_OBJECT
public:
    PrintersScreen(PrintersCubit &cubit, AppRouter &router, QWidget *parent = nullptr);

    // Two cards to a row from this width of the list on.
    static constexpr int kTwoColumnWidth = 800;

    // Leaves for the orders page, never back to the page that opened this one.
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _rebuild();
    QWidget *_content();
    QWidget *_settingsCard();
    QWidget *_printersPart();
    QWidget *_printerCard(const PrinterModel &printer);
    void _placeFab();
    [[nodiscard]] int _listWidth() const;
    static QCoro::Task<void> _confirmDelete(QPointer<PrintersScreen> self, PrintersCubit *cubit, PrinterModel printer);

    PrintersCubit &_cubit;
    AppRouter &_router;
    QVBoxLayout *_bodyLayout = nullptr;
    QPointer<QWidget> _body;
    QPushButton *_fab = nullptr;
    bool _twoColumns = false;
};

} // namespace velmora
