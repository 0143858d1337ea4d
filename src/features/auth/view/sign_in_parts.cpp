/*
 * Supplies what the two sign-in screens share. A screen builds its heading and field once, then
 * passes each change of the bloc through takeSignInState, which remembers the last state in the
 * screen's own variable. FabPlacer needs no calls from the screen: it filters the events of the
 * page, of the window around it and of widgets added to that window later, and works out the
 * button's place afresh from the present geometry each time.
 */
#include "features/auth/view/sign_in_parts.h"

#include "core/utils/input_formatters.h"
#include "features/auth/view/auth_fab.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/my_snack_bar.h"

#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

// The returned box owns the field, and `edit` only receives a pointer to it, so the pointer is
// good as long as the box lives. `edit` must not be null.
QWidget *makeDigitField(const QString &label, int width, int height, int maxLength, const QString &objectName,
                        QLineEdit **edit, DigitFieldKind kind)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = new QLabel(label);
    caption->setProperty("fieldLabel", true);
    caption->setObjectName(objectName + QStringLiteral("-label"));
    column->addWidget(caption, 0, Qt::AlignLeading);

    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    AppDecorations::apply(field, AppDecorations::input);
    field->setFixedSize(width, height);
    field->setAlignment(Qt::AlignCenter);
    field->setLayoutDirection(Qt::LeftToRight);
    field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    field->setAccessibleName(label);
    QFont font = field->font();
    font.setPixelSize(18);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    field->setFont(font);
    QList<InputFormatter *> formatters;
    // A pasted number is cleaned as in every phone field of the program, and refused whole
    // when it is still too long: cut, it would be someone else's number.
    if (kind == DigitFieldKind::phoneNumber)
        formatters << new PhoneNumberPasteFormatter(maxLength);
    // The order counts: digits become Latin before the filter that takes only Latin ones, and the
    // length is judged last.
    formatters << new EnglishDigitInputFormatter
               << new DigitsOnlyInputFormatter(DigitsOnlyInputFormatter::Accept::latinDigits)
               << new LengthLimitingInputFormatter(maxLength);
    // QLineEdit does not take ownership of a validator, so the chain gets the field as its parent
    // and goes with it.
    field->setValidator(new InputFormatterChain(formatters, field));
    column->addWidget(field);
    box->setFixedWidth(width);
    *edit = field;
    return box;
}

void addSignInHeading(QVBoxLayout *column, const QString &prefix, const QString &picture, QSize pictureSize,
                      const QString &prompt, const AppTextStyle &style)
{
    auto *image = new QSvgWidget(picture);
    image->setObjectName(prefix + QStringLiteral("-picture"));
    image->setFixedSize(pictureSize);
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto *text = new QLabel(prompt);
    text->setObjectName(prefix + QStringLiteral("-prompt"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    AppTextStyles::apply(text, style);
    column->addWidget(text);
}

bool takeSignInState(QWidget *screen, AuthFab *fab, const AuthState &state, AuthState &taken)
{
    // States are compared by value, message included. The same error twice in a row shows one bar;
    // with AuthLoading in between, as when the user tries again, it shows again.
    if (state == taken)
        return false;
    taken = state;
    fab->setLoading(holds<AuthLoading>(state));
    if (const auto *error = std::get_if<AuthError>(&state))
        MySnackBar(screen).show(error->message);
    return true;
}

void focusWhenShown(QLineEdit *field)
{
    // After the show has finished: a focus set while the screen is still hidden goes nowhere.
    QTimer::singleShot(0, field, [field = QPointer<QLineEdit>(field)] {
        // The screen may have been hidden or destroyed before the timer fired; a hidden field must
        // not take the focus from the screen now showing.
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

FabPlacer::FabPlacer(QWidget *fab, QWidget *page)
    : QObject(page)
    , _fab(fab)
    , _page(page)
{
    // Only the page is watched at first: it may not be in its final window yet, so the window is
    // looked up when the page's own events arrive.
    page->installEventFilter(this);
}

// Moves the filter from the former window to the present one when the page has changed windows,
// and does nothing when it has not.
void FabPlacer::_watchHost()
{
    QWidget *host = _page ? _page->window() : nullptr;
    if (host == _host)
        return;
    if (_host)
        _host->removeEventFilter(this);
    _host = host;
    if (_host)
        _host->installEventFilter(this);
}

void FabPlacer::place()
{
    if (!_fab || !_page)
        return;
    constexpr int margin = 16;
    // Without a bar, a page 600 high puts the button of 56 at 600 - 56 - 16 = 528.
    int y = _page->height() - _fab->height() - margin;
    const int x = _page->layoutDirection() == Qt::RightToLeft ? margin : _page->width() - _fab->width() - margin;
    if (QWidget *bar = MySnackBar::current(_page); bar && bar->isVisible()) {
        // The bar and the page have different parents, so both are measured from the window: a bar
        // at 640 and a page at 100 give a top of 540 in the page. This holds while both are in one
        // window.
        const int barTop = bar->mapTo(bar->window(), QPoint(0, 0)).y() - _page->mapTo(_page->window(), QPoint(0, 0)).y();
        // With the bar's top at 540 the button goes to 540 - 56 - 8 = 476. The smaller value wins,
        // so a bar further down never pulls the button below its usual place.
        y = std::min(y, barTop - _fab->height() - margin / 2);
    }
    _fab->move(x, y);
    _fab->raise();
}

bool FabPlacer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
        if (watched == _page)
            _watchHost();
        place();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        if (watched == _host) {
            // A message bar comes and goes as a child of the window; follow it.
            auto *child = static_cast<QChildEvent *>(event)->child();
            // From here on the child's own show, hide, move and resize events arrive in the first
            // cases above and place the button again.
            if (event->type() == QEvent::ChildAdded && child->isWidgetType())
                child->installEventFilter(this);
            // Put off to the event loop, because the child is still being built or taken apart
            // while this event is delivered.
            QTimer::singleShot(0, this, &FabPlacer::place);
        }
        break;
    default:
        break;
    }
    // The filter only observes; true would keep the event from the widget it was meant for.
    return false;
}

} // namespace velmora
