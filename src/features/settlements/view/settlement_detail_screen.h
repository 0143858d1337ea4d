#pragma once

#include "features/settlements/view/settlement_statement.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QBoxLayout;
class QFrame;
class QPushButton;
class QStackedWidget;
class QLabel;

namespace velmora {

class AppRouter;
class CircularProgress;
class ContentButton;
class SettlementCubit;
struct SettlementRecord;

// One settlement document: its result, how it was computed, its registration data, a
// correction when there is one, and its statement to view, print and save. The page owns
// its holder and closes it with itself.
class SettlementDetailScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;
    static constexpr int kButtonsSideBySideFrom = 330;

    SettlementDetailScreen(std::unique_ptr<SettlementCubit> cubit, AppRouter *router,
                           SettlementStatementActions actions = defaultStatementActions(), QWidget *parent = nullptr);
    ~SettlementDetailScreen() override;

    [[nodiscard]] SettlementCubit &cubit() const { return *_cubit; }
    [[nodiscard]] bool isDownloading() const { return _downloading; }
    // The statement preview while it is open, else null.
    [[nodiscard]] SettlementPdfPreviewScreen *preview() const { return _preview; }
    [[nodiscard]] int pdfCardContentWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _render();
    void _buildBody(const SettlementRecord &record);
    void _relayoutButtons();
    void _setDownloading(bool downloading);
    void _closePreview();
    QCoro::Task<std::optional<QByteArray>> _pdfBytes(qint64 id);
    QCoro::Task<void> _previewPdf(qint64 id);
    QCoro::Task<void> _sharePdf(qint64 id);

    std::unique_ptr<SettlementCubit> _cubit;
    QPointer<AppRouter> _router;
    SettlementStatementActions _actions;
    QStackedWidget *_stack = nullptr;   // the detail page, then the preview over it
    QStackedWidget *_content = nullptr; // loading, error, body
    QLabel *_errorText = nullptr;
    QWidget *_body = nullptr;
    qint64 _bodyId = 0;
    QFrame *_pdfCard = nullptr;
    QBoxLayout *_pdfButtons = nullptr;
    ContentButton *_viewButton = nullptr;
    ContentButton *_shareButton = nullptr;
    QPointer<SettlementPdfPreviewScreen> _preview;
    bool _downloading = false;
};

} // namespace velmora
