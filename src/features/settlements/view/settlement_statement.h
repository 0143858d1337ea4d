#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QStackedWidget;
class QToolButton;

namespace velmora {

class PdfPages;

// What the statement pages do with the server's PDF on this desktop.
struct SettlementStatementActions {
    // Prints the bytes unchanged through the system's print dialog under `jobName`; resumes
    // true when printed or cancelled, false (or throws) when printing failed.
    std::function<QCoro::Task<bool>(QWidget *context, QByteArray pdf, QString jobName)> print;
    // Asks where the statement goes, proposing `suggestedName`; none when cancelled.
    std::function<std::optional<QString>(QWidget *context, QString suggestedName)> chooseSavePath;
};

// The desktop's own file dialog for saving; printing is given by whoever builds the page
// (the printer bridge), and without it the preview offers no print action.
[[nodiscard]] SettlementStatementActions defaultStatementActions();

// Writes the statement to `path` exactly as it came (atomically: a failed write leaves any
// earlier file untouched). False when it could not be written.
[[nodiscard]] bool saveStatement(const QByteArray &pdf, const QString &path);

// Shares a statement on the desktop: asks for the place and saves it there, telling the
// outcome as a snack bar of `context`. Nothing happens on cancel.
void shareStatement(QWidget *context, const SettlementStatementActions &actions, const QByteArray &pdf, qint64 id);

// The statement preview: the PDF's pages at most 720 wide on a grey backdrop, a spinner
// while it loads, an error view for anything that cannot be shown, and a bar with print and
// share. It holds its own copy of the bytes and never downloads again.
class SettlementPdfPreviewScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPageWidth = 720;

    SettlementPdfPreviewScreen(QByteArray pdf, qint64 id, SettlementStatementActions actions, QWidget *parent = nullptr);
    ~SettlementPdfPreviewScreen() override;

    [[nodiscard]] bool isShowingError() const;
    [[nodiscard]] bool isReady() const;
    // The pages' view; null when the PDF module could not be loaded.
    [[nodiscard]] QAbstractScrollArea *view() const;
    [[nodiscard]] int pageCount() const;
    [[nodiscard]] const QByteArray &bytes() const { return _pdf; }
    // The width of the first page as shown now, in logical pixels.
    [[nodiscard]] int shownPageWidth() const;

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _statusChanged();
    void _fitWidth();
    QCoro::Task<void> _print();

    QByteArray _pdf;
    qint64 _id;
    SettlementStatementActions _actions;
    std::unique_ptr<PdfPages> _pages;
    QStackedWidget *_body = nullptr;
    QToolButton *_printButton = nullptr;
    QToolButton *_shareButton = nullptr;
    bool _printing = false;
};

} // namespace velmora
