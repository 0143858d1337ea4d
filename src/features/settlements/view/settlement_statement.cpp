/*
 * Saves a settlement statement PDF to a path the user picks, and previews the same bytes with
 * print and share buttons. The preview constructor loads the page renderer from a separate module,
 * and _statusChanged() then switches the body between loading, pages and error. Zoom is recomputed
 * once the pages are ready and whenever the screen or the viewport is resized. Printing and
 * choosing a path go through the injected actions, so a button whose action is empty is hidden.
 * Sharing runs within the click, while printing is a coroutine that the page may not outlive.
 */
#include "features/settlements/view/settlement_statement.h"

#include "ui/widgets/page_app_bar.h"
#include "ui/theme/app_styles.h"
#include "core/async/fire_and_forget.h"
#include "core/platform/program_module.h"
#include "core/platform/user_folders.h"
#include "core/utils/error_info.h"
#include "features/settlements/view/pdf_pages_module.h"
#include "features/settlements/view/report_parts.h"
#include "features/settlements/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/system_dialogs.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractScrollArea>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace SettlementT = settlement_view_texts;
using namespace settlement_parts;

namespace {

// Turns the empty path from the dialog into nullopt, so callers test one thing to learn that no
// file was chosen.
std::optional<QString> askSavePath(QWidget *context, QString suggestedName)
{
    const QString folder = userFolder(QStandardPaths::DocumentsLocation);
    const QString path =
        askSaveFileName(context, SettlementT::kSharePdf, QDir(folder).filePath(suggestedName), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The button is created without a parent; it gets one when it is added to the layout of the action
// bar, which then owns it.
QToolButton *barAction(const QString &objectName, const QString &icon, const QString &label)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    button->setIcon(AppIcons::icon(icon, QColor::fromRgba(AppColors::brand)));
    button->setText(label);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; border: none; padding: 6px 14px; }")
                              .arg(argbHex(QColor::fromRgba(AppColors::brand))));
    return button;
}

} // namespace

// Sets only the save dialog. print keeps the struct's own default, and the preview hides its print
// button whenever print is empty.
SettlementStatementActions defaultStatementActions()
{
    SettlementStatementActions actions;
    actions.chooseSavePath = askSavePath;
    return actions;
}

// QSaveFile collects the bytes in a temporary file and puts it in place of the target at commit(),
// so a failure at any step leaves an existing file at that path as it was. The result is true only
// after the commit succeeds.
bool saveStatement(const QByteArray &pdf, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // write() returns -1 on error and may return a smaller count, so comparing with the full size
    // catches both. Cancelling keeps a truncated PDF from reaching the target.
    if (file.write(pdf) != pdf.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Giving up in the dialog ends quietly, with no message; only an attempted save reports success or
// failure in a snack bar on context.
void shareStatement(QWidget *context, const SettlementStatementActions &actions, const QByteArray &pdf, qint64 id)
{
    if (!actions.chooseSavePath)
        return;
    const std::optional<QString> path = actions.chooseSavePath(context, SettlementT::statementFileName(id));
    if (!path)
        return;
    if (saveStatement(pdf, *path))
        MySnackBar(context).show(SettlementT::kSaved, {.icon = AppIcons::icon(QStringLiteral("check_circle"), QColor(Qt::white))});
    else
        MySnackBar(context).show(SettlementT::kSaveFailed);
}

SettlementPdfPreviewScreen::SettlementPdfPreviewScreen(QByteArray pdf, qint64 id, SettlementStatementActions actions,
                                                       QWidget *parent)
    : QWidget(parent)
    , _pdf(std::move(pdf))
    , _id(id)
    , _actions(std::move(actions))
{
    setObjectName(QStringLiteral("settlement-pdf-preview-screen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageAppBar(QStringLiteral("settlement-pdf"), SettlementT::kPreviewTitle, [this] { Q_EMIT closeRequested(); }));

    // The order in which pages are added matters: 0 is loading, 1 the PDF view and 2 the error.
    // _statusChanged(), isReady() and isShowingError() use these numbers directly.
    _body = new QStackedWidget;
    _body->setObjectName(QStringLiteral("settlement-pdf-preview"));
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new CircularProgress(30, 3, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    loading->setObjectName(QStringLiteral("settlement-pdf-loading"));
    _body->addWidget(loading);

    // Without the PDF module the preview shows its error view; print and share still work.
    try {
        auto *create = ProgramModule::function<CreatePdfPages>(kPdfViewModule, kCreatePdfPages);
        _pages.reset(create(_pdf, [this] { _statusChanged(); }));
    } catch (const AppError &error) {
        qWarning().noquote() << "the statement preview cannot show PDF pages:" << error.text();
    }
    if (_pages) {
        QAbstractScrollArea *view = _pages->view();
        view->setObjectName(QStringLiteral("settlement-pdf-view"));
        view->setFrameShape(QFrame::NoFrame);
        // Qt's view keeps left to right whatever the page's direction: pages are not mirrored.
        view->setLayoutDirection(Qt::LeftToRight);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Dark, QColor(0xEE, 0xEE, 0xEE));
        view->setPalette(palette);
        _pages->setPageSpacing(16);
        // The left and right margins add up to the 32 pixels that _fitWidth() takes off the
        // viewport width; change both together.
        _pages->setDocumentMargins(QMargins(16, 16, 16, 16));
        _body->addWidget(view);
        // The viewport can change width while the screen does not, for example when a scroll bar
        // appears, so resizeEvent() alone would miss it.
        view->viewport()->installEventFilter(this);
    } else {
        // An empty placeholder holds index 1, so that the error page still lands on index 2.
        _body->addWidget(new QWidget);
    }

    auto *error = new QWidget;
    error->setObjectName(QStringLiteral("settlement-pdf-error"));
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorColumn->addWidget(iconLabel(QStringLiteral("picture_as_pdf"), AppColors::muted, 56), 0, Qt::AlignHCenter);
    auto *errorText = text(SettlementT::kPreviewFailed, 14, 500, QColor::fromRgba(AppColors::body), true);
    errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText);
    errorColumn->addStretch(1);
    _body->addWidget(error);
    column->addWidget(_body, 1);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("settlement-pdf-actions"));
    bar->setFixedHeight(58);
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("QFrame#settlement-pdf-actions { background: %1; border-top: 1px solid %2; }")
            .arg(argbHex(QColor::fromRgba(AppColors::card)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    _printButton = barAction(QStringLiteral("settlement-pdf-print"), QStringLiteral("print"), SettlementT::kPrint);
    _shareButton = barAction(QStringLiteral("settlement-pdf-share"), QStringLiteral("share"), SettlementT::kSharePdf);
    barRow->addStretch(1);
    barRow->addWidget(_printButton);
    barRow->addStretch(1);
    barRow->addWidget(_shareButton);
    barRow->addStretch(1);
    _printButton->setVisible(bool(_actions.print));
    _shareButton->setVisible(bool(_actions.chooseSavePath));
    // With neither action set, the whole bar goes, not just its buttons, so no empty strip stays
    // under the preview.
    bar->setVisible(_actions.print || _actions.chooseSavePath);
    column->addWidget(bar);

    // _print() raises _printing before its first wait, so further clicks are ignored until the
    // running print ends.
    connect(_printButton, &QToolButton::clicked, this, [this] {
        if (!_printing)
            fireAndForget(_print(), QStringLiteral("settlement.print"));
    });
    connect(_shareButton, &QToolButton::clicked, this, [this] { shareStatement(this, _actions, _pdf, _id); });

    // Sets the first page shown. It brings up the error page when the module failed to load, and
    // picks up a status that was reached before all three body pages existed.
    _statusChanged();
}

SettlementPdfPreviewScreen::~SettlementPdfPreviewScreen()
{
    // Before the view goes with the other children.
    _pages.reset();
}

int SettlementPdfPreviewScreen::pageCount() const { return _pages ? _pages->pageCount() : 0; }

QAbstractScrollArea *SettlementPdfPreviewScreen::view() const { return _pages ? _pages->view() : nullptr; }

bool SettlementPdfPreviewScreen::isShowingError() const { return _body->currentIndex() == 2; }

// Reverses the calculation in _fitWidth(): points to logical pixels, times zoom. A page 600 points
// wide at 96 dpi is 800 pixels at zoom 1, so zoom 0.5 gives 400. Without a renderer the result is
// 0.
int SettlementPdfPreviewScreen::shownPageWidth() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal pixelsPerPoint = (screen ? screen->logicalDotsPerInch() : 72.0) / 72.0;
    if (!_pages)
        return 0;
    return int(std::lround(_pages->pagePointSize(0).width() * pixelsPerPoint * _pages->zoomFactor()));
}

bool SettlementPdfPreviewScreen::isReady() const { return _body->currentIndex() == 1; }

// A document that is ready but has no pages counts as an error, so isReady() implies at least one
// page.
void SettlementPdfPreviewScreen::_statusChanged()
{
    if (!_pages) {
        _body->setCurrentIndex(2);
        return;
    }
    switch (_pages->status()) {
    case PdfPages::Status::Ready:
        if (_pages->pageCount() < 1) {
            _body->setCurrentIndex(2);
            return;
        }
        _body->setCurrentIndex(1);
        _fitWidth();
        return;
    case PdfPages::Status::Error:
        _body->setCurrentIndex(2);
        return;
    case PdfPages::Status::Loading:
        _body->setCurrentIndex(0);
        return;
    }
}

void SettlementPdfPreviewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _fitWidth();
}

// Only watches: the event is passed on to the base class, so the viewport still handles its own
// resize.
bool SettlementPdfPreviewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (_pages && watched == _pages->view()->viewport() && event->type() == QEvent::Resize)
        _fitWidth();
    return QWidget::eventFilter(watched, event);
}

// Only the first page's width sets the zoom, and the other pages share that factor. Calls that
// come before the document is ready do nothing, because _statusChanged() calls this again on
// Ready.
void SettlementPdfPreviewScreen::_fitWidth()
{
    if (!_pages || _pages->status() != PdfPages::Status::Ready || _pages->pageCount() < 1)
        return;
    const qreal points = _pages->pagePointSize(0).width();
    if (points <= 0)
        return;
    // The floor of 120 keeps the zoom positive in a very narrow window: a viewport of 20 would
    // otherwise give -12.
    const int available = std::max(120, _pages->view()->viewport()->width() - 32);
    const qreal target = std::min<qreal>(kMaxPageWidth, available);
    // The view scales points by the screen's resolution; the target is in logical pixels.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal pixelsPerPoint = (screen ? screen->logicalDotsPerInch() : 72.0) / 72.0;
    // With a viewport of 432, 400 pixels are available. If that is within kMaxPageWidth, a 600
    // point page at 96 dpi, 800 pixels unscaled, gets a zoom of 400 / 800 = 0.5.
    _pages->setZoomFactor(target / (points * pixelsPerPoint));
}

// A false result and an exception both count as failure, so the print action has to return true
// for every outcome that should not show an error. The page may be destroyed during the wait,
// which is why self is taken first.
QCoro::Task<void> SettlementPdfPreviewScreen::_print()
{
    const QPointer<SettlementPdfPreviewScreen> self(this);
    _printing = true;
    bool printed = false;
    std::exception_ptr failure;
    try {
        printed = co_await _actions.print(this, _pdf, SettlementT::statementFileName(_id));
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is reported as any unhandled one, and the owner is told on this page.
    if (!printed) {
        // This runs before the check of self and touches no members, so a failure is reported even
        // when the page is already gone. A plain false carries no exception, so its report is
        // built from the fixed text and the current stack.
        ErrorInfo info = failure ? describeException(failure) : ErrorInfo{SettlementT::kPrintFailed, currentStackTrace(), {}};
        reportUnhandledAsyncError(QStringLiteral("settlement.print"), info);
    }
    // Everything below uses the page itself, so it must stay behind this check.
    if (!self)
        co_return;
    _printing = false;
    if (!printed)
        MySnackBar(this).show(SettlementT::kPrintFailed);
}

} // namespace velmora
