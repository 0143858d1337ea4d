/*
 * Builds and runs the form in which an owner picks products, dates and a percent for a new
 * discount. The constructor makes the widgets once; after that _render() writes the cubit's state
 * into them, and user actions go to the cubit, whose change signal comes back through _onState().
 * The percent is the exception: until submission it lives in the text field, and typedPercent()
 * reads it from there. _submit() checks that percent and hands it to the cubit, which already
 * holds the products and dates. Each way out goes through _leave(), which reports to the
 * navigation once.
 */
#include "features/promotions/view/create_discount_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "features/promotions/bloc/create_discount_cubit.h"
#include "features/promotions/domain/discount_texts.h"
#include "features/promotions/view/discount_view_parts.h"
#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/flow_box.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/persian_date_picker_button.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace velmora {

namespace DiscountT = discount_texts;
using namespace discount_parts;

namespace {

// _render() pairs these with the preset buttons by position, so the buttons must be made in this
// order. Keep the values within the 5 to 80 that validatePercent() accepts.
constexpr int kPresets[] = {10, 15, 20, 25};

// A box that lays its children side by side from `threshold` pixels of its own width and
// one above the other below it, renaming itself to say which.
class ResponsiveBox final : public QWidget {
public:
    // Starts stacked and under the narrow name; the first resize decides what it really is.
    ResponsiveBox(int threshold, QString wideName, QString narrowName, int spacing)
        : _threshold(threshold)
        , _wideName(std::move(wideName))
        , _narrowName(std::move(narrowName))
        , _layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
    {
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(spacing);
        setObjectName(_narrowName);
    }
    // Keeps the stretch for later, since it counts only while the box is wide. Children must come
    // in through here: apply() matches layout items and stretches by index.
    void add(QWidget *w, int wideStretch)
    {
        _layout->addWidget(w, _wide ? wideStretch : 0, _wide ? Qt::Alignment() : Qt::Alignment());
        _stretches.append(wideStretch);
    }
    [[nodiscard]] bool isWide() const { return _wide; }

protected:
    // Judges by the box's own width and not the window's, so a box nested in another decides for
    // itself.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        apply(event->size().width() >= _threshold);
    }

private:
    void apply(bool wide)
    {
        // _applied lets the first call through even when the box is narrow, which is what _wide
        // already says. Later calls do work only when the threshold is crossed.
        if (wide == _wide && _applied)
            return;
        _applied = true;
        _wide = wide;
        setObjectName(wide ? _wideName : _narrowName);
        // Qt mirrors LeftToRight in a right-to-left widget, so the child added first stands on the
        // right.
        _layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        for (int i = 0; i < _layout->count() && i < _stretches.size(); ++i) {
            // Stacked, the stretch would share out height instead of width, so it is set to 0 and
            // the children keep their natural heights.
            _layout->setStretch(i, wide ? _stretches.at(i) : 0);
            // Side by side, the shorter child stays at the top instead of being pulled to the
            // height of the taller one.
            if (QWidget *w = _layout->itemAt(i)->widget())
                _layout->setAlignment(w, wide ? Qt::AlignTop : Qt::Alignment());
        }
    }
    int _threshold;
    QString _wideName;
    QString _narrowName;
    QBoxLayout *_layout;
    // The wide stretch of each child, in the order of the layout.
    QList<int> _stretches;
    bool _wide = false;
    bool _applied = false;
};

// Wraps `content` in a bar across the full width and limits the content itself to the form's
// width, so it lines up with the form. It also renames the content to `name`; the bar gets the
// same name with a suffix. `top` puts the border on the side that faces the form.
QWidget *centredBar(QWidget *content, const QString &name, bool top)
{
    auto *bar = new QWidget;
    bar->setObjectName(name + QStringLiteral("-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    const QString barName = bar->objectName();
    // The name is copied into the lambda because the sheet can be made again later. Selecting by
    // it keeps the border off the bar's children.
    setThemedStyleSheet(bar, [barName, top] {
        return QStringLiteral("QWidget#%1 { background: %2; %3: 1px solid %4; }")
            .arg(barName, promotionHex(AppColors::card), top ? QStringLiteral("border-bottom") : QStringLiteral("border-top"),
                 promotionHex(AppColors::border));
    });
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    content->setObjectName(name);
    content->setMaximumWidth(CreateDiscountScreen::kMaxWidth);
    row->addWidget(content, 1);
    return bar;
}

// A card with an icon tile, a title, a one-line description, an optional badge at the end
// of the title row, and the content under them.
QFrame *formSection(const QString &name, const QString &icon, const QString &title, const QString &text,
                    QWidget *content, QLabel *badge = nullptr)
{
    QFrame *frame = card(name, 18);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(iconTile(icon, QColor::fromRgba(kBrand), 40, 20), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, 15, 700, AppColors::textPrimary));
    texts->addWidget(label(text, 12, 400, AppColors::description, true));
    head->addLayout(texts, 1);
    // The badge may be null; the title row then ends with the texts.
    if (badge)
        head->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(content);
    return frame;
}

// Each state undoes the other: done shows the icon and drops the ring, not done clears the icon
// and draws the ring.
void setDoneMark(QLabel *mark, bool done)
{
    mark->setPixmap(done ? AppIcons::pixmap(QStringLiteral("check_circle"), QColor::fromRgba(kDone), 20, 2.0) : QPixmap());
    mark->setStyleSheet(done ? QString()
                             : QStringLiteral("QLabel { border: 2px solid %1; border-radius: 9px; }")
                                   .arg(promotionHex(AppColors::outline)));
}

// Makes one line of the summary and hands its two changing labels back through `value` and `mark`.
// Both are blank until _renderSummary() fills them. The object names derive from `key`.
QWidget *summaryRow(const QString &title, QLabel **value, QLabel **mark, const QString &key)
{
    auto *row = new QWidget;
    row->setObjectName(key);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(10);
    *mark = new QLabel;
    (*mark)->setObjectName(key + QStringLiteral("-mark"));
    (*mark)->setFixedSize(20, 20);
    (*mark)->setScaledContents(true);
    l->addWidget(*mark);
    l->addWidget(label(title, 13, 500, AppColors::label));
    l->addStretch(1);
    *value = label(QString(), 13, 700, AppColors::textPrimary);
    (*value)->setObjectName(key + QStringLiteral("-value"));
    l->addWidget(*value);
    return row;
}

// The badge needs its object name before this is called, as the sheet selects by it. The text
// colour goes through the palette, since the sheet sets none.
void setBadge(QLabel *badge, int count)
{
    badge->setText(QString::number(count) + DiscountT::chosenSuffix);
    const QRgb colour = count > 0 ? kBrand : AppColors::grey;
    QPalette palette = badge->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    badge->setPalette(palette);
    badge->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; border: 1px solid %3; border-radius: 11px; padding: 3px 10px; }")
                             .arg(badge->objectName(), promotionRgba(colour, 0.10), promotionRgba(colour, 0.22)));
}

} // namespace

// Returns the error to show, or an empty string when the percent will do. The tests run from the
// general to the particular, so one message comes out: blank, then not a number, then below 5,
// then above 80. \"4\" is too low, \"5\" and \"80\" pass, \"81\" is too high.
QString CreateDiscountScreen::validatePercent(const QString &text)
{
    if (text.trimmed().isEmpty())
        return DiscountT::enterPercent;
    qint64 value = 0;
    // Digits are turned into Latin ones first, so a number typed on a Persian keyboard is read
    // like any other.
    if (!parseInteger(toLatinDigits(text), &value))
        return DiscountT::digitsOnly;
    if (value < 5)
        return DiscountT::percentTooLow;
    if (value > 80)
        return DiscountT::percentTooHigh;
    return QString();
}

// Takes over the cubit, which must not be null. The widgets are built top to bottom: header,
// scrolling form, action bar.
CreateDiscountScreen::CreateDiscountScreen(std::unique_ptr<CreateDiscountCubit> cubit, Navigation navigation,
                                           QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
    , _navigation(std::move(navigation))
{
    setObjectName(QStringLiteral("create-discount-screen"));
    setLayoutDirection(Qt::RightToLeft);
    setPageBackground(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header
    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 12, 0, 12);
    hl->setSpacing(12);
    _back = new QToolButton;
    _back->setObjectName(QStringLiteral("discount-form-back"));
    setPlainToolTip(_back, DiscountT::back);
    _back->setAccessibleName(DiscountT::back);
    _back->setAutoRaise(true);
    _back->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::textPrimary));
    _back->setIconSize(QSize(22, 22));
    _back->setFixedSize(40, 40);
    _back->setCursor(Qt::PointingHandCursor);
    // Leaving without a discount passes an empty result; after a success _onState() passes true.
    connect(_back, &QToolButton::clicked, this, [this] { _leave({}); });
    hl->addWidget(_back);
    hl->addWidget(iconTile(QStringLiteral("percent"), QColor::fromRgba(kBrand), 44, 22));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(DiscountT::formTitle, 17, 700, AppColors::textPrimary));
    titles->addWidget(label(DiscountT::formSubtitle, 12, 400, AppColors::description));
    hl->addLayout(titles, 1);
    outer->addWidget(centredBar(header, QStringLiteral("discount-form-header"), true));

    // Primary column: products and schedule.
    auto *primary = new QWidget;
    primary->setObjectName(QStringLiteral("discount-form-primary"));
    auto *pl = new QVBoxLayout(primary);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(16);

    auto *products = new QWidget;
    auto *prl = new QVBoxLayout(products);
    prl->setContentsMargins(0, 0, 0, 0);
    prl->setSpacing(12);
    _pickButton = new QPushButton;
    _pickButton->setObjectName(QStringLiteral("select-discount-products-button"));
    outlinedButton(_pickButton);
    // A child of the button but in no layout, so nothing positions it except _placeSpinners().
    _pickSpinner = new CircularProgress(16, 2.5, QColor::fromRgba(kBrand), _pickButton);
    _pickSpinner->hide();
    // The button's resizes are watched in eventFilter(), because the spinner's place depends on
    // the button's width.
    _pickButton->installEventFilter(this);
    // A click handler can't await, so the coroutine is started and left to run; the name goes
    // along with it.
    connect(_pickButton, &QPushButton::clicked, this, [this] {
        fireAndForget(_openProductPicker(), QStringLiteral("discounts.pick-products"));
    });
    prl->addWidget(_pickButton, 0, Qt::AlignLeading);
    _chips = new FlowBox(8);
    _chips->setObjectName(QStringLiteral("selected-discount-products"));
    prl->addWidget(_chips);
    _emptySelection = new QWidget;
    _emptySelection->setObjectName(QStringLiteral("discount-empty-selection"));
    auto *esl = new QHBoxLayout(_emptySelection);
    esl->setContentsMargins(4, 0, 4, 0);
    esl->setSpacing(8);
    esl->addWidget(iconLabel(QStringLiteral("info"), AppColors::description, 18));
    esl->addWidget(label(DiscountT::noSelection, 13, 400, AppColors::description), 1);
    prl->addWidget(_emptySelection);
    _productsBadge = new QLabel;
    _productsBadge->setObjectName(QStringLiteral("discount-products-count"));
    QFont badgeFont = _productsBadge->font();
    badgeFont.setPixelSize(12);
    badgeFont.setWeight(QFont::Bold);
    _productsBadge->setFont(badgeFont);
    pl->addWidget(formSection(QStringLiteral("discount-products-section"), QStringLiteral("nav_fastfood"), DiscountT::productsTitle,
                              DiscountT::productsText, products, _productsBadge));

    // A box inside the wider two-column box. It goes by the width of its own column, so the dates
    // can be stacked while the columns stand side by side.
    auto *dates = new ResponsiveBox(kSideBySideDatesWidth, QStringLiteral("discount-dates-row"),
                                    QStringLiteral("discount-dates-column"), 12);
    _start = new PersianDatePickerButton(DiscountT::startDate, true);
    _start->setObjectName(QStringLiteral("discount-start-date"));
    _end = new PersianDatePickerButton(DiscountT::endDate, true);
    _end->setObjectName(QStringLiteral("discount-end-date"));
    dates->add(_start, 1);
    dates->add(_end, 1);
    // The day goes to the cubit as local midnight. The button gets it back from the state in
    // _render(), so the state is what counts. The end date is handled the same way, at midnight as
    // its day begins.
    connect(_start, &PersianDatePickerButton::selected, this,
            [this](QDate day) { _cubit->setStartDate(QDateTime(day, QTime(0, 0))); });
    connect(_start, &PersianDatePickerButton::cleared, this, [this] { _cubit->clearStartDate(); });
    connect(_end, &PersianDatePickerButton::selected, this,
            [this](QDate day) { _cubit->setEndDate(QDateTime(day, QTime(0, 0))); });
    connect(_end, &PersianDatePickerButton::cleared, this, [this] { _cubit->clearEndDate(); });
    pl->addWidget(formSection(QStringLiteral("discount-schedule-section"), QStringLiteral("calendar"), DiscountT::scheduleTitle,
                              DiscountT::scheduleText, dates));
    // Takes up spare height, so the sections above keep their own.
    pl->addStretch(1);

    // Secondary column: percent and summary.
    auto *secondary = new QWidget;
    secondary->setObjectName(QStringLiteral("discount-form-secondary"));
    auto *sl = new QVBoxLayout(secondary);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(16);

    auto *percent = new QWidget;
    auto *pcl = new QVBoxLayout(percent);
    pcl->setContentsMargins(0, 0, 0, 0);
    pcl->setSpacing(8);
    auto *fieldBox = new QFrame;
    fieldBox->setObjectName(QStringLiteral("discount-percent-field-box"));
    fieldBox->setMinimumHeight(60);
    fieldBox->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(fieldBox, [] {
        return QStringLiteral("QFrame#discount-percent-field-box { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(promotionHex(AppColors::surface), promotionHex(AppColors::outline));
    });
    auto *fl = new QHBoxLayout(fieldBox);
    fl->setContentsMargins(14, 0, 14, 0);
    _percent = new QLineEdit;
    _percent->setObjectName(QStringLiteral("discount-percent-field"));
    _percent->setLayoutDirection(Qt::LeftToRight);
    _percent->setAlignment(Qt::AlignCenter);
    _percent->setPlaceholderText(DiscountT::percentHint);
    // Only a hint for on-screen keyboards; what the field accepts is up to the validator below.
    _percent->setInputMethodHints(Qt::ImhDigitsOnly);
    _percent->setFrame(false);
    _percent->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; font-size: 20px; font-weight: 700; }"));
    // The field owns the validator. It shapes the input as it is typed; whether the number is in
    // range is left to validatePercent().
    _percent->setValidator(new InputFormatterChain(
        {new EnglishDigitInputFormatter, new LengthLimitingInputFormatter(2)}, _percent));
    // textEdited comes from typing and not from setText(), so a preset doesn't count as the user
    // having touched the field.
    connect(_percent, &QLineEdit::textEdited, this, [this] {
        _percentTouched = true;
        _showPercentError(false);
    });
    // textChanged comes for typing and presets alike. The percent isn't in the cubit, so no state
    // change would follow; the presets and the summary have to be refreshed from here.
    connect(_percent, &QLineEdit::textChanged, this, [this] {
        _showPercentError(false);
        _render();
    });
    fl->addWidget(_percent, 1);
    fl->addWidget(label(DiscountT::percentSign, 18, 700, AppColors::description));
    pcl->addWidget(fieldBox);
    _percentError = label(QString(), 12, 500, AppColors::error);
    _percentError->setObjectName(QStringLiteral("discount-percent-error"));
    _percentError->hide();
    pcl->addWidget(_percentError);
    pcl->addSpacing(4);
    pcl->addWidget(label(DiscountT::quickChoice, 12, 600, AppColors::label));
    auto *presetRow = new QHBoxLayout;
    presetRow->setSpacing(8);
    for (int value : kPresets) {
        auto *preset = new QPushButton(QString::number(value) + DiscountT::percentSign);
        preset->setObjectName(QStringLiteral("discount-preset-%1").arg(value));
        // A checkable button flips itself when clicked; _setPreset() then lets _render() set the
        // marks from the text.
        preset->setCheckable(true);
        preset->setCursor(Qt::PointingHandCursor);
        preset->setMinimumHeight(36);
        preset->setStyleSheet(QStringLiteral(
                                  "QPushButton { background: %1; border: 1px solid %2; border-radius: 18px; padding: 0 14px; "
                                  "font-weight: 600; }"
                                  "QPushButton:checked { background: %3; border-color: %4; color: %5; }"
                                  "QPushButton:disabled { color: %6; }")
                                  .arg(promotionHex(AppColors::card), promotionHex(AppColors::border),
                                       promotionRgba(kBrand, 0.12), promotionRgba(kBrand, 0.5), promotionHex(kBrand),
                                       promotionHex(AppColors::disabledText)));
        // `value` is captured by value, so each button keeps its own number after the loop.
        connect(preset, &QPushButton::clicked, this, [this, value] { _setPreset(value); });
        presetRow->addWidget(preset);
        _presets.append(preset);
    }
    presetRow->addStretch(1);
    pcl->addLayout(presetRow);
    sl->addWidget(formSection(QStringLiteral("discount-percent-section"), QStringLiteral("percent"), DiscountT::percentTitle,
                              DiscountT::percentText, percent));

    auto *summary = new QWidget;
    auto *sml = new QVBoxLayout(summary);
    sml->setContentsMargins(0, 0, 0, 0);
    sml->setSpacing(4);
    // Fills the label members that _renderSummary() writes to, so the three rows must exist before
    // the first _render().
    sml->addWidget(summaryRow(DiscountT::summaryProducts, &_summaryProducts, &_summaryProductsMark,
                              QStringLiteral("discount-summary-products")));
    sml->addWidget(summaryRow(DiscountT::summaryPercent, &_summaryPercent, &_summaryPercentMark,
                              QStringLiteral("discount-summary-percent")));
    sml->addWidget(summaryRow(DiscountT::summaryRange, &_summaryRange, &_summaryRangeMark, QStringLiteral("discount-summary-range")));
    sl->addWidget(formSection(QStringLiteral("discount-summary-section"), QStringLiteral("receipt_long"), DiscountT::summaryTitle,
                              DiscountT::summaryText, summary));
    sl->addStretch(1);

    auto *columns = new ResponsiveBox(kTwoColumnWidth, QStringLiteral("discount-form-desktop-columns"),
                                      QStringLiteral("discount-form-mobile-column"), 16);
    // While wide, 7 to 5 gives the products and dates about 58% of the width and the percent and
    // summary about 42%.
    columns->add(primary, 7);
    columns->add(secondary, 5);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("discount-form-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("discount-form-page"));
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 18, 16, 24);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("discount-form"));
    // The same limit as in centredBar(), so the form and both bars share their width.
    form->setMaximumWidth(kMaxWidth);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(columns);
    formLayout->addStretch(1);
    centre->addWidget(form, 1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // Actions
    auto *actions = new QWidget;
    auto *al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 12, 0, 12);
    al->setSpacing(10);
    al->addStretch(1);
    _cancel = new QPushButton(DiscountT::cancel);
    _cancel->setObjectName(QStringLiteral("discount-cancel-button"));
    textButton(_cancel);
    _cancel->setMinimumWidth(110);
    connect(_cancel, &QPushButton::clicked, this, [this] { _leave({}); });
    al->addWidget(_cancel);
    _submitButton = new QPushButton(DiscountT::submit);
    _submitButton->setObjectName(QStringLiteral("submit-discount-button"));
    filledButton(_submitButton);
    _submitButton->setMinimumWidth(170);
    _submitSpinner = new CircularProgress(20, 2.5, QColor(Qt::white), _submitButton);
    _submitSpinner->hide();
    // Watched for the same reason as the products button: its spinner has to be moved when the
    // size changes.
    _submitButton->installEventFilter(this);
    connect(_submitButton, &QPushButton::clicked, this, [this] { fireAndForget(_submit(), QStringLiteral("discounts.submit")); });
    al->addWidget(_submitButton);
    QWidget *actionBar = centredBar(actions, QStringLiteral("discount-form-actions"), false);
    MySnackBar::keepClear(actionBar);
    outer->addWidget(actionBar);

    // Connected last, when all that _render() touches exists. The first _render() is called by
    // hand, as the initial state sends no signal.
    connect(_cubit.get(), &CubitBase::changed, this, &CreateDiscountScreen::_onState);
    _render();
}

CreateDiscountScreen::~CreateDiscountScreen()
{
    // The cubit is still alive here; its unique_ptr frees it after this body.
    _cubit->close();
}

// Reads the field more loosely than validatePercent(): anything from 0 to 1000 comes back, so the
// summary can show a 3 that isn't acceptable yet. The upper bound also keeps the cast to int
// exact.
std::optional<int> CreateDiscountScreen::typedPercent() const
{
    qint64 value = 0;
    if (!parseInteger(toLatinDigits(_percent->text()), &value) || value < 0 || value > 1000)
        return std::nullopt;
    return int(value);
}

void CreateDiscountScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape does what the back and cancel buttons do and, like them, nothing during a submission.
    // The key then goes to QWidget, which leaves it to the parent.
    if (event->key() == Qt::Key_Escape && !_cubit->state().isSubmitting) {
        _leave({});
        return;
    }
    QWidget::keyPressEvent(event);
}

void CreateDiscountScreen::mousePressEvent(QMouseEvent *event)
{
    // A press outside the field takes the focus away from it.
    if (_percent->hasFocus())
        _percent->clearFocus();
    QWidget::mousePressEvent(event);
}

// Runs on each change of the cubit. Messages and success are events kept in a lasting state, so
// they are compared with what was shown last; a later change, such as a new date, doesn't repeat
// them.
void CreateDiscountScreen::_onState()
{
    const CreateDiscountState &s = _cubit->state();
    if (s.uiMessage != _shownMessage || s.isSuccess != _shownSuccess) {
        // Remembered before anything is shown or closed, so a change that arrives meanwhile finds
        // them already dealt with.
        _shownMessage = s.uiMessage;
        _shownSuccess = s.isSuccess;
        if (s.uiMessage)
            MySnackBar(this).show(*s.uiMessage);
        if (s.isSuccess) {
            // Returns at once after this: the navigation may take the screen away, so nothing more
            // is rendered.
            _leave(std::any(true));
            return;
        }
    }
    _render();
}

// Sets every changing widget from the state and the percent field, whatever was there before. It
// can therefore be called at any time and more than once; typing a percent does so with each
// character.
void CreateDiscountScreen::_render()
{
    const CreateDiscountState &s = _cubit->state();
    const bool busy = s.isSubmitting;
    _back->setEnabled(!busy);

    // Counts the loaded products that are selected, which are the ones _renderChips() makes chips
    // for, so the badge and the chips agree.
    int chosen = 0;
    for (const ProductMinimalEntity &p : s.products)
        if (s.selectedProductIds.contains(p.id))
            ++chosen;
    setBadge(_productsBadge, chosen);
    _pickButton->setText(chosen > 0 ? DiscountT::changeProducts : DiscountT::chooseProductsButton);
    // Disabled while products load too, so a second click can't start another picker.
    _pickButton->setEnabled(!s.isLoading && !busy);
    _pickSpinner->setVisible(s.isLoading);
    // The icon gives way to the spinner, which stands in its place.
    _pickButton->setIcon(s.isLoading ? QIcon() : AppIcons::icon(QStringLiteral("add"), QColor::fromRgba(kBrand)));
    // Comes after the text is set, because the spinner's place depends on how wide the text is.
    _placeSpinners();
    _renderChips();
    _chips->setVisible(chosen > 0);
    _emptySelection->setVisible(chosen == 0);

    _start->setSelectedDate(s.startDate ? std::optional<QDate>(s.startDate->date()) : std::nullopt);
    _end->setSelectedDate(s.endDate ? std::optional<QDate>(s.endDate->date()) : std::nullopt);

    _percent->setEnabled(!busy);
    const std::optional<int> typed = typedPercent();
    for (int i = 0; i < _presets.size(); ++i) {
        // The mark follows the number and not the last click: typing 15 by hand marks the 15
        // button, and 12 leaves them all unmarked.
        _presets.at(i)->setChecked(typed && *typed == kPresets[i]);
        _presets.at(i)->setEnabled(!busy);
    }
    _renderSummary();

    _cancel->setEnabled(!busy);
    _submitButton->setEnabled(!busy);
    // The text is cleared because the spinner stands in the middle, where the text was.
    _submitButton->setText(busy ? QString() : DiscountT::submit);
    _submitSpinner->setVisible(busy);
    _placeSpinners();
}

void CreateDiscountScreen::_placeSpinners()
{
    // The products button's spinner stands where its icon stands, before the text in
    // reading order; the submit button's in the middle, in place of its text.
    const int textWidth = _pickButton->fontMetrics().horizontalAdvance(_pickButton->text());
    // Half the button plus half the text is the right end of centred text; 6 more is the gap. In a
    // 200 pixel button with 100 pixels of text that is 150 + 6 = 156.
    const int x = (_pickButton->width() + textWidth) / 2 + 6;
    // Keeps the 16 pixel spinner at least 4 from either edge: at a width of 120 with the same
    // text, 116 becomes 100. The qMax keeps the upper bound from falling below the lower one in a
    // very narrow button.
    _pickSpinner->move(qBound(4, x, qMax(4, _pickButton->width() - 20)), (_pickButton->height() - 16) / 2);
    _submitSpinner->move((_submitButton->width() - 20) / 2, (_submitButton->height() - 20) / 2);
}

bool CreateDiscountScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Just looks on: the event goes to the base class and then to the button as usual.
    if ((watched == _pickButton || watched == _submitButton) && event->type() == QEvent::Resize)
        _placeSpinners();
    return QWidget::eventFilter(watched, event);
}

void CreateDiscountScreen::_renderChips()
{
    const CreateDiscountState &s = _cubit->state();
    // Follows the order of the products and not the order of selection, so the chips don't jump
    // about when the selection is made differently.
    QList<qint64> ids;
    for (const ProductMinimalEntity &p : s.products)
        if (s.selectedProductIds.contains(p.id))
            ids.append(p.id);
    const bool busy = s.isSubmitting;
    // Typing a percent also leads here, so chips are rebuilt only for another set of ids;
    // otherwise their buttons are just enabled or disabled. _chipsBuilt lets the first call
    // through, when an empty list would equal the initial one.
    if (_chipsBuilt && ids == _chipIds) {
        for (QToolButton *close : _chips->findChildren<QToolButton *>())
            close->setEnabled(!busy);
        return;
    }
    _chipsBuilt = true;
    _chipIds = ids;
    QList<QWidget *> chips;
    for (const ProductMinimalEntity &p : s.products) {
        if (!s.selectedProductIds.contains(p.id))
            continue;
        auto *chipFrame = new QFrame;
        chipFrame->setObjectName(QStringLiteral("discount-product-chip-%1").arg(p.id));
        chipFrame->setAttribute(Qt::WA_StyledBackground);
        chipFrame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                                     .arg(chipFrame->objectName(), promotionRgba(kBrand, 0.08), promotionRgba(kBrand, 0.25)));
        chipFrame->setMaximumWidth(320);
        auto *row = new QHBoxLayout(chipFrame);
        row->setContentsMargins(12, 4, 4, 4);
        row->setSpacing(4);
        auto *name = new NameLabel(p.name, 13, 600);
        // A short name gets its full width and 4 pixels more, a long one at least 220: a name of
        // 90 pixels asks for 94, one of 400 for 220.
        name->setMinimumWidth(qMin(220, name->fontMetrics().horizontalAdvance(p.name) + 4));
        row->addWidget(name, 1);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("remove-discount-product-%1").arg(p.id));
        close->setAutoRaise(true);
        close->setIcon(AppIcons::icon(QStringLiteral("close"), QColor::fromRgba(kBrand)));
        close->setIconSize(QSize(14, 14));
        close->setFixedSize(24, 24);
        close->setCursor(Qt::PointingHandCursor);
        close->setEnabled(!busy);
        // Copied, as `p` refers to the cubit's state, which may have changed by the time of the
        // click.
        const qint64 id = p.id;
        connect(close, &QToolButton::clicked, this, [this, id] {
            // Reads the selection at the time of the click, so earlier removals aren't undone by
            // an old list.
            QList<qint64> remaining = _cubit->state().selectedProductIds;
            remaining.removeAll(id);
            _cubit->setSelectedProducts(std::move(remaining));
        });
        row->addWidget(close);
        chips.append(chipFrame);
    }
    auto *flow = static_cast<FlowBox *>(_chips);
    // The cast relies on the constructor having put a FlowBox in _chips. The old chips are cleared
    // before the new ones go in.
    flow->clear();
    for (QWidget *chip : std::as_const(chips))
        flow->add(chip);
}

void CreateDiscountScreen::_renderSummary()
{
    const CreateDiscountState &s = _cubit->state();
    const int count = int(s.selectedProductIds.size());
    _summaryProducts->setText(count > 0 ? QString::number(count) + DiscountT::productSuffix : DiscountT::notChosen);
    setDoneMark(_summaryProductsMark, count > 0);
    const std::optional<int> typed = typedPercent();
    _summaryPercent->setText(typed ? QString::number(*typed) + DiscountT::percentSign : DiscountT::notEntered);
    // The same limits as in validatePercent(); change them together, or the mark will promise what
    // _submit() refuses.
    setDoneMark(_summaryPercentMark, typed && *typed >= 5 && *typed <= 80);
    // Complete means that both dates are set; their order isn't compared here.
    const bool range = s.startDate && s.endDate;
    _summaryRange->setText(range ? DiscountT::complete : DiscountT::incomplete);
    setDoneMark(_summaryRangeMark, range);
}

void CreateDiscountScreen::_setPreset(int percent)
{
    _percent->setText(QString::number(percent));
    _percent->setCursorPosition(int(_percent->text().size()));
    // Needed even though a new text renders by itself: clicking the preset already in use unchecks
    // its button but leaves the text alone, so no textChanged comes. This call checks the button
    // again.
    _render();
}

// Without `force` it keeps quiet until the user has typed something, so a fresh form doesn't open
// with an error. _submit() forces it.
void CreateDiscountScreen::_showPercentError(bool force)
{
    if (!force && !_percentTouched)
        return;
    const QString error = validatePercent(_percent->text());
    _percentError->setText(error);
    _percentError->setVisible(!error.isEmpty());
}

void CreateDiscountScreen::_leave(std::any result)
{
    if (_left)
        return;
    // Set before the callback, so the first call wins. A second press of back, or a success
    // arriving after it, is ignored even if it comes while the navigation is closing.
    _left = true;
    if (_navigation.close)
        _navigation.close(std::move(result));
}

QCoro::Task<void> CreateDiscountScreen::_submit()
{
    if (_cubit->state().isSubmitting)
        co_return;
    // Forced, so that an untouched empty field also says why nothing is sent.
    _showPercentError(true);
    if (!validatePercent(_percent->text()).isEmpty())
        co_return;
    // A text that passed the check lies within 5 to 80, well inside what typedPercent() accepts;
    // the test below just guards the optional.
    const std::optional<int> percent = typedPercent();
    if (!percent)
        co_return;
    // The outcome comes back as state, through _onState(). Nothing here touches the screen after
    // the await, so no QPointer is needed.
    co_await _cubit->createDiscount(*percent);
}

QCoro::Task<void> CreateDiscountScreen::_openProductPicker()
{
    // The screen can be destroyed while either await below is suspended. The pointer turns null
    // then, and it is tested before any member is used again.
    const QPointer<CreateDiscountScreen> self(this);
    QList<ProductMinimalEntity> products = _cubit->state().products;
    // Products already in the state are used as they are; the cubit is asked to fetch only when
    // there are none.
    if (products.isEmpty()) {
        products = co_await _cubit->fetchMinimalProducts();
        if (!self)
            co_return;
    }
    // Still empty after the fetch means there is nothing to pick from, so the picker isn't opened.
    if (products.isEmpty()) {
        MySnackBar(this).show(DiscountT::nothingToChoose);
        co_return;
    }
    if (!_navigation.pickProducts)
        co_return;
    SelectProductsRouteData data;
    data.products = products;
    // Passes the present selection along, read after the fetch and so up to date.
    data.selectedIds = _cubit->state().selectedProductIds;
    const std::optional<QList<qint64>> chosen = co_await _navigation.pickProducts(std::move(data));
    // No value means the picker was left without a choice, and the selection stays. An empty list
    // is a choice and clears it.
    if (!self || !chosen)
        co_return;
    _cubit->setSelectedProducts(*chosen);
}

} // namespace velmora
