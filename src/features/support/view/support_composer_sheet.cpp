/*
 * Builds the form in which a ticket's text is written or changed, and runs it inside a modal
 * surface. `show()` is the way in: it picks dialog or sheet by the window's width, opens the
 * surface and waits for its result. The form ends through `ModalSurface::closeWith`, with the
 * trimmed text from `_submit()` or with no value from the close button, and `show()` turns the two
 * into a string or nothing.
 */
#include "features/support/view/support_composer_sheet.h"

#include "ui/theme/app_styles.h"
#include "features/support/view/texts.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/text_limits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace SupportT = support_view_texts;

namespace {

// The content is set as plain text, so angle brackets in it show as typed instead of being read as
// markup. The colour goes in as a function that builds the sheet from `role` when it is called.
QLabel *textLabel(const QString &content, int size, int weight, AppColors::Role role, bool wrap = false)
{
    auto *l = new QLabel(content);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    QFont font = l->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    l->setFont(font);
    setThemedStyleSheet(l, [role] { return QStringLiteral("QLabel { color: %1; }").arg(argbHex(QColor::fromRgba(role))); });
    return l;
}

} // namespace

// `asDialog` has to agree with the form the surface takes: it sets the top margin here, 20 in a
// dialog and 8 in a sheet, and decides in showEvent() whether the field asks for the focus.
SupportComposerSheet::SupportComposerSheet(bool editing, const QString &text, bool asDialog, QWidget *parent)
    : QWidget(parent)
    , _asDialog(asDialog)
{
    setObjectName(QStringLiteral("support-composer"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the card colour set below would not show.
    setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#support-composer { background: %1; }").arg(argbHex(QColor::fromRgba(AppColors::card)));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, asDialog ? 20 : 8, 20, 20);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = textLabel(editing ? SupportT::kComposeEdit : SupportT::kComposeNew, 17, 700, AppColors::textPrimary);
    title->setObjectName(QStringLiteral("support-composer-title"));
    titles->addWidget(title);
    titles->addWidget(textLabel(SupportT::kComposeNote, 12, 400, AppColors::description, true));
    head->addLayout(titles, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("support-composer-close"));
    setPlainToolTip(close, SupportT::kClose);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    close->setFixedSize(34, 34);
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *info = new QFrame;
    info->setObjectName(QStringLiteral("support-composer-info"));
    setThemedStyleSheet(info, [] {
        return QStringLiteral("QFrame#support-composer-info { background: %1; border-radius: 12px; }")
            .arg(argbHex(AppColors::withOpacity(AppColors::blue, 0.08)));
    });
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 8, 12, 8);
    infoRow->setSpacing(8);
    infoRow->addWidget(iconLabel(QStringLiteral("info"), QColor::fromRgba(AppColors::blue), 18), 0, Qt::AlignTop);
    infoRow->addWidget(textLabel(SupportT::kComposeInfo, 12, 400, AppColors::body, true), 1);
    column->addWidget(info);

    // The field keeps no more than a ticket may hold; a longer one is cut before it is laid out.
    _controller = composerField(QStringLiteral("support-composer-field"), SupportT::kComposeHint, text.left(kMaxLength), 7);
    column->addWidget(_controller);
    _counter = textLabel(QString(), 11, 400, AppColors::description);
    _counter->setObjectName(QStringLiteral("support-composer-counter"));
    column->addWidget(_counter);
    // Uses the limit the opening text was cut to, so the counter starts at 300 of 300 at most.
    countPlainTextLength(_controller, _counter, kMaxLength);

    _submitButton = new MyButton(editing ? SupportT::kSaveChanges : SupportT::kSubmit);
    _submitButton->setObjectName(QStringLiteral("support-composer-submit"));
    connect(_submitButton, &MyButton::pressed, this, [this] { _submit(); });
    column->addWidget(_submitButton);
}

void SupportComposerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_asDialog)
        focusWhenPlaced(_controller);
}

void SupportComposerSheet::_submit()
{
    // Trimmed before it is measured, so blanks at the ends do not count: "  ab  " gives 2 and is
    // refused, "abc " gives 3 and goes back as "abc". After a refusal the form stays open with its
    // text.
    const QString text = _controller->toPlainText().trimmed();
    if (text.size() < kMinLength) {
        MySnackBar(this).show(SupportT::kTooShort);
        return;
    }
    ModalSurface::closeWith(this, text);
}

// An empty optional stands alike for a null context, a surface that did not open and a dismissed
// form; the caller cannot tell them apart.
QCoro::Task<std::optional<QString>> SupportComposerSheet::show(QWidget *context, bool editing, QString text)
{
    if (!context)
        co_return std::nullopt;
    // The form is built before the surface exists, so both work from the same threshold: at 899
    // pixels of window width it is laid out as a sheet, at 900 as a dialog.
    const bool dialog = context->window()->width() >= kDialogFrom;
    ModalOptions options;
    options.form = ModalForm::adaptive;
    options.wideForm = ModalForm::dialog;
    options.wideBreakpoint = kDialogFrom;
    options.dialogWidth = kDialogWidth;
    options.dialogRadius = 16;
    options.barrierOpacity = 0.28;
    options.hostsSnackBars = true;
    options.objectName = QStringLiteral("support-composer-surface");
    ModalSurface *surface = ModalSurface::open(context, new SupportComposerSheet(editing, text, dialog), options);
    if (!surface)
        co_return std::nullopt;
    const QVariant result = co_await surface->result();
    // Closing without a text arrives as an invalid QVariant. The test is on validity, not on
    // emptiness, because an empty string would still be a valid result.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toString();
}

} // namespace velmora
