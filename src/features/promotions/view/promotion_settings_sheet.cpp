/*
 * Builds the form for an offer's conditions, checks it and hands the result back as a JSON map.
 * PromotionSettingsBottomSheet::open puts the form in a modal and waits; the constructor lays out
 * the fields that the offer's type needs and fills them from its saved settings. A click on the
 * button runs _submit, which calls validatedSettings and closes the modal with the map as text,
 * and open parses that text for its caller. Fields that were not built stay null, and
 * validatedSettings goes by those nulls to decide what to check and send.
 */
#include "features/promotions/view/promotion_settings_sheet.h"

#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "features/promotions/data/promotion_json.h"
#include "features/promotions/domain/promotion_texts.h"
#include "features/promotions/view/promotion_card.h"
#include "features/promotions/view/store_promotion_visuals.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace velmora {

using namespace promotion_texts;

namespace {

// Caps both the column of fields and the column of the button, so that the two line up on a wide
// window.
constexpr int kMaxContentWidth = 640;


bool needsMinimumAmount(PromotionType type)
{
    return type == PromotionType::freeShipping || type == PromotionType::spendXGetY;
}

// spendXGetY is in this set and in the one above, so its form asks for an amount as well as a
// reward; a type in neither set gets the audience choice alone.
bool needsReward(PromotionType type)
{
    return type == PromotionType::buyXGetY || type == PromotionType::spendXGetY;
}

// A saved value as the owner typed it: a whole number without a fraction, a text as it is.
QString savedText(const Json &settings, const char *key, const QString &fallback)
{
    const Json *value = member(settings, key);
    // A key saved as null counts as missing, so the field starts with the fallback.
    if (!value || value->is_null())
        return fallback;
    if (value->is_string())
        return toQString(value->get<std::string>());
    if (value->is_number()) {
        const std::optional<qint64> whole = promotion_json::truncatedNumber(*value);
        // The comparison catches fractions: 5.0 equals 5 and shows as "5", while 2.5 equals no
        // whole number and goes on to jsonText.
        if (whole && double(*whole) == value->get<double>())
            return QString::number(*whole);
    }
    return jsonText(*value);
}

// Only a JSON number names a product; anything else is no choice.
std::optional<qint64> savedProductId(const Json &settings, const char *key)
{
    const Json *value = member(settings, key);
    if (!value || !value->is_number())
        return std::nullopt;
    return promotion_json::truncatedNumber(*value);
}

// A whole number of at least 1 typed in any digits, else none.
std::optional<qint64> positiveNumber(const QString &text)
{
    qint64 value = 0;
    // Digits are converted before parsing, so "۱۲" gives 12; "0" parses but is below 1 and gives
    // none.
    if (!parseInteger(toLatinDigits(text.trimmed()), &value) || value < 1)
        return std::nullopt;
    return value;
}

// The offer's name on one line, cut with an ellipsis at whatever width it gets.
class OneLineLabel final : public QLabel {
public:
    explicit OneLineLabel(QString text)
        : _full(std::move(text))
    {
        // Plain text keeps a name that holds markup, such as "<b>", from being rendered as rich
        // text.
        setTextFormat(Qt::PlainText);
        // The ignored width keeps the text's length out of the layout. Otherwise a long name would
        // widen the sheet, and each new text set on resize could ask for another width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(_full);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from _full and not from the shown text, so the name grows back when the label gets
        // wider.
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
    }

private:
    QString _full;
};

QLabel *fieldLabel(const QString &text)
{
    return plainTextLabel(text, AppTextStyles::label);
}

// The kind's hint in a box tinted with the kind's colour.
QWidget *hintBox(const QString &text, QColor colour)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("promotion-settings-hint"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector limits the rule to this box; without it the border and background would also
    // apply to the labels inside.
    box->setStyleSheet(QStringLiteral("#promotion-settings-hint { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(promotionRgba(colour.rgb(), 0.06), promotionRgba(colour.rgb(), 0.2)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("info"), colour, 20), 0, Qt::AlignTop);
    QLabel *label = plainTextLabel(text, AppTextStyles::body);
    label->setObjectName(QStringLiteral("promotion-settings-hint-text"));
    row->addWidget(label, 1);
    return box;
}

} // namespace

PromotionSettingsBottomSheet::PromotionSettingsBottomSheet(StorePromotionEntity promotion,
                                                           QList<ProductMinimalEntity> products, QWidget *parent)
    : QWidget(parent)
    , _promotion(std::move(promotion))
    , _products(std::move(products))
{
    setObjectName(QStringLiteral("promotion-settings-sheet"));
    setLayoutDirection(Qt::RightToLeft);
    const PromotionType type = _promotion.type;
    // Refers to the member, since the parameter was moved from in the initialiser list.
    const Json &settings = _promotion.settings;
    // The settings come first, then the offer's own audience. With no "audience" key and an own
    // value of "first_order" the result is "first_order"; a value the form does not know becomes
    // "all" below.
    _audience = savedText(settings, "audience", _promotion.audience);
    if (_audience != QLatin1String("first_order"))
        _audience = QStringLiteral("all"); // what the drop-down shows is what is sent

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(20, 4, 20, 8);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaxContentWidth);
    centre->addWidget(column);
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);

    // Heading: the icon tile, the title and the offer's name on one line.
    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(46, 46);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(QStringLiteral("tune"), QColor::fromRgba(AppColors::brand), 24, devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(promotionRgba(AppColors::brand, 0.1)));
    heading->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = plainTextLabel(_promotion.isActive ? sheetEditTitle : sheetSetupTitle, AppTextStyles::title);
    title->setObjectName(QStringLiteral("promotion-settings-title"));
    titles->addWidget(title);
    auto *name = new OneLineLabel(_promotion.name);
    AppTextStyles::apply(name, AppTextStyles::description);
    name->setObjectName(QStringLiteral("promotion-settings-name"));
    setPlainToolTip(name, _promotion.name);
    titles->addWidget(name);
    heading->addLayout(titles, 1);
    l->addLayout(heading);

    l->addWidget(hintBox(storePromotionHint(type), storePromotionVisual(type).colour));

    l->addWidget(fieldLabel(audienceLabel));
    _audienceBox = new DropDown;
    _audienceBox->setObjectName(QStringLiteral("promotion-audience"));
    _audienceBox->setMinimumHeight(44);
    _audienceBox->addItem(audienceChoiceAll, QStringLiteral("all"));
    _audienceBox->addItem(audienceChoiceFirstOrder, QStringLiteral("first_order"));
    // _audience is one of the two item values by now, so findData finds a row. The signal is
    // connected afterwards, so this first selection does not write back to _audience.
    _audienceBox->setCurrentIndex(_audienceBox->findData(_audience));
    connect(_audienceBox, &QComboBox::currentIndexChanged, this,
            [this] { _audience = _audienceBox->currentData().toString(); });
    l->addWidget(_audienceBox);

    // From here the offer's type decides which members are set: freeShipping gets the amount,
    // buyXGetY the qualifying product and both quantities with the reward product, spendXGetY the
    // amount and the reward pair. A new type with conditions has to be added to these checks, or
    // its fields are neither shown nor sent.
    if (needsMinimumAmount(type)) {
        _minimumAmount = _numberField(minimumAmountLabel, savedText(settings, "minimum_amount", QString()),
                                      "promotion-minimum-amount");
        l->addWidget(_minimumAmount);
    }
    if (type == PromotionType::buyXGetY) {
        _qualifyingProduct = _productField(qualifyingProductLabel, QStringLiteral("qualifying_product_id"),
                                           "promotion-qualifying-product");
        // _productField put the box into a holder together with its label and error line, and the
        // holder became the box's parent. Adding the holder brings all three into the form.
        l->addWidget(_qualifyingProduct.box->parentWidget());
        _requiredQuantity = _numberField(requiredQuantityLabel, savedText(settings, "required_quantity", QStringLiteral("1")),
                                         "promotion-required-quantity");
        l->addWidget(_requiredQuantity);
    }
    if (needsReward(type)) {
        _rewardProduct = _productField(rewardProductLabel, QStringLiteral("reward_product_id"), "promotion-reward-product");
        l->addWidget(_rewardProduct.box->parentWidget());
        _rewardQuantity = _numberField(rewardQuantityLabel, savedText(settings, "reward_quantity", QStringLiteral("1")),
                                       "promotion-reward-quantity");
        l->addWidget(_rewardQuantity);
    }

    // The active state changes only the wording; both cases submit the same way.
    _submitButton = new QPushButton(_promotion.isActive ? saveChanges : activateOffer);
    _submitButton->setObjectName(QStringLiteral("promotion-settings-submit"));
    promotionPrimaryActionStyle(_submitButton);
    connect(_submitButton, &QPushButton::clicked, this, [this] { _submit(); });

    outer->addWidget(new FittedScrollArea(body), 1);
    // The button stays below the fields that scroll, so that a short window does not put it
    // out of sight.
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("promotion-settings-actions"));
    auto *actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(20, 8, 20, 20);
    auto *actionsColumn = new QWidget;
    actionsColumn->setMaximumWidth(kMaxContentWidth);
    auto *actionsLayout = new QVBoxLayout(actionsColumn);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->addWidget(_submitButton);
    actionsRow->addWidget(actionsColumn);
    MySnackBar::keepClear(actions);
    outer->addWidget(actions);
}

// Makes a centred number field with the given start text. It has no parent yet: the caller adds it
// to the form's layout, which takes it over. The validator belongs to the line edit and goes with
// it.
AppTextField *PromotionSettingsBottomSheet::_numberField(const QString &label, const QString &text, const char *objectName)
{
    auto *field = new AppTextField(label);
    field->setObjectName(QLatin1String(objectName));
    QLineEdit *edit = field->lineEdit();
    edit->setValidator(new EnglishDigitInputFormatter(edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The sheet reads right to left, so a number field has to be set back to left to right.
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignCenter);
    field->setText(text);
    return field;
}

// Builds label, drop-down and hidden error line in one holder and returns pointers to the parts
// validatedSettings needs. The widgets belong to the holder, so the returned struct can be copied
// freely. It reads _products and _promotion, which must be filled before the call.
PromotionSettingsBottomSheet::ProductField PromotionSettingsBottomSheet::_productField(const QString &label,
                                                                                     const QString &key,
                                                                                     const char *objectName)
{
    ProductField field;
    field.label = label;
    auto *holder = new QWidget;
    auto *l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(fieldLabel(label));
    field.box = new DropDown;
    field.box->setObjectName(QLatin1String(objectName));
    field.box->setMinimumHeight(44);
    // The id travels as the item's data, which is where validatedSettings reads the chosen product
    // from.
    for (const ProductMinimalEntity &p : std::as_const(_products))
        field.box->addItem(p.name, p.id);
    // The saved product only when it is still offered; otherwise no choice.
    const std::optional<qint64> saved = savedProductId(_promotion.settings, key.toLatin1().constData());
    // findData gives -1 for an id that is not in the list, and index -1 clears the choice. This
    // also undoes the selection of the first item that a combo box makes by itself when it is
    // filled, so the owner has to choose deliberately.
    field.box->setCurrentIndex(saved ? field.box->findData(*saved) : -1);
    l->addWidget(field.box);
    field.error = plainTextLabel(QString(), AppTextStyles::description);
    field.error->setObjectName(QLatin1String(objectName) + QStringLiteral("-error"));
    field.error->setStyleSheet(QStringLiteral("color: %1;").arg(promotionHex(AppColors::error)));
    // Stays hidden until a check fails. Choosing a product does not clear the message; the next
    // submit does.
    field.error->hide();
    l->addWidget(field.error);
    return field;
}

// Runs in two passes: first each field that exists is checked and its message set or cleared, then
// the map is built if none failed. For spendXGetY with amount 500, product 7 and quantity 1 it
// holds "audience", "minimum_amount" 500, "reward_product_id" 7 and "reward_quantity" 1.
std::optional<Json> PromotionSettingsBottomSheet::validatedSettings()
{
    bool valid = true;
    auto number = [&valid](AppTextField *field) -> qint64 {
        const std::optional<qint64> value = positiveNumber(field->text());
        field->setErrorText(value ? QString() : invalidNumber);
        // Once false, valid stays false, whatever later fields give.
        valid = valid && value;
        // The 0 for a failed field does not reach the map, because the function returns none
        // before building it.
        return value.value_or(0);
    };
    auto product = [&valid](const ProductField &field) -> qint64 {
        const bool chosen = field.box->currentIndex() >= 0;
        field.error->setText(chosen ? QString() : field.label + chooseSuffix);
        field.error->setVisible(!chosen);
        valid = valid && chosen;
        return chosen ? field.box->currentData().toLongLong() : 0;
    };
    // Every shown field is checked, so each failing one shows its message at once.
    const qint64 minimumAmount = _minimumAmount ? number(_minimumAmount) : 0;
    const qint64 qualifying = _qualifyingProduct.box ? product(_qualifyingProduct) : 0;
    const qint64 required = _requiredQuantity ? number(_requiredQuantity) : 0;
    const qint64 reward = _rewardProduct.box ? product(_rewardProduct) : 0;
    const qint64 rewardQuantity = _rewardQuantity ? number(_rewardQuantity) : 0;
    if (!valid)
        return std::nullopt;

    Json map = Json::object();
    map["audience"] = toStd(_audience);
    if (_minimumAmount)
        map["minimum_amount"] = minimumAmount;
    // The constructor makes the qualifying product and its quantity together, so the box stands
    // for both keys; the reward pair below works the same way.
    if (_qualifyingProduct.box) {
        map["qualifying_product_id"] = qualifying;
        map["required_quantity"] = required;
    }
    if (_rewardProduct.box) {
        map["reward_product_id"] = reward;
        map["reward_quantity"] = rewardQuantity;
    }
    return map;
}

void PromotionSettingsBottomSheet::_submit()
{
    // With none the sheet stays open and the messages set by the check are on screen.
    const std::optional<Json> map = validatedSettings();
    if (map)
        ModalSurface::closeWith(this, QString::fromUtf8(dumpJson(*map)));
}

// The offer and the products are taken by value and moved into the form, so the caller need not
// keep them while the sheet is open. `context` is used only before the wait.
QCoro::Task<std::optional<Json>> PromotionSettingsBottomSheet::open(QWidget *context, StorePromotionEntity promotion,
                                                                    QList<ProductMinimalEntity> products)
{
    if (!context)
        co_return std::nullopt;
    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.sheetMaxHeightFactor = 0.92;
    options.hostsSnackBars = true;
    options.objectName = QStringLiteral("promotion-settings-modal");
    ModalSurface *surface
        = ModalSurface::open(context, new PromotionSettingsBottomSheet(std::move(promotion), std::move(products)), options);
    if (!surface)
        co_return std::nullopt;
    const QVariant result = co_await surface->result();
    // An invalid QVariant means the modal ended without a result; a submitted form gives a string.
    if (!result.isValid())
        co_return std::nullopt;
    co_return parseJson(result.toString().toUtf8());
}

} // namespace velmora
