/*
 * Holds the fixed Persian wording for product discounts and special offers, grouped by where it
 * appears: result messages, kinds of offer, the offers tab, the card, the settings sheet and the
 * page's tabs. It is data without functions. The constants are inline, so the source files that
 * include this header share one object per text instead of each keeping a copy. QStringLiteral
 * lays the characters out at compile time, so building the strings at start-up copies nothing to
 * the heap. Some entries are fragments whose leading or trailing space belongs to the text, and
 * they read properly only when joined to another piece.
 */
#pragma once

#include <QString>

// The texts of the product discounts and special offers, exactly as the owner reads them.
namespace velmora::promotion_texts {

// Repository
inline const QString somethingWentWrong = QStringLiteral("خطایی رخ داده است");

// Special offers
inline const QString defaultDescription = QStringLiteral("پیشنهاد ویژه");
inline const QString loadFailed = QStringLiteral("خطا در دریافت پیشنهادهای ویژه");
// Saving is announced as activation because saveStorePromotion stores the settings and switches
// the offer on in one call.
inline const QString saveDone = QStringLiteral("پیشنهاد ویژه فعال شد");
inline const QString saveFailed = QStringLiteral("خطا در ذخیره پیشنهاد ویژه");
inline const QString deactivateDone = QStringLiteral("پیشنهاد ویژه غیرفعال شد");
inline const QString deactivateFailed = QStringLiteral("خطا در غیرفعال‌سازی پیشنهاد ویژه");
inline const QString productsFailed = QStringLiteral("خطا در دریافت محصولات");

// Kinds of offer: the card's subtitle and the explanation of its information box
inline const QString kindPercentTitle = QStringLiteral("تخفیف درصدی ویژه");
// The title and text pairs follow the order of PromotionType: percentage, free shipping, buy,
// spend, unknown. A new kind needs a pair here and a hint among the settings sheet's texts.
inline const QString kindPercentText = QStringLiteral("در صورت برقرار بودن شرایط این پیشنهاد، تخفیف درصدی به‌صورت خودکار برای مشتری اعمال می‌شود.");
inline const QString kindShippingTitle = QStringLiteral("ارسال رایگان مشروط");
inline const QString kindShippingText = QStringLiteral("وقتی مبلغ سبد به حدی که شما تعیین می‌کنید برسد، هزینه ارسال برای مشتری رایگان می‌شود.");
inline const QString kindBuyTitle = QStringLiteral("خرید محصول و دریافت هدیه");
inline const QString kindBuyText = QStringLiteral("مشتری تعداد مشخصی از محصول شرط را می‌خرد و محصول هدیه انتخابی شما را دریافت می‌کند.");
inline const QString kindSpendTitle = QStringLiteral("خرید تا مبلغ مشخص و دریافت هدیه");
inline const QString kindSpendText = QStringLiteral("وقتی مبلغ سبد به حد تعیین‌شده برسد، محصول هدیه انتخابی به سفارش مشتری اضافه می‌شود.");
// Reads the same as defaultDescription but is a constant of its own, so rewording one leaves the
// other as it is.
inline const QString kindUnknownTitle = QStringLiteral("پیشنهاد ویژه");
// Names no particular condition or reward, because promotionTypeFromValue gives unknown for
// whatever wire text it does not recognise.
inline const QString kindUnknownText = QStringLiteral("شرایط این پیشنهاد پس از فعال‌سازی به‌صورت خودکار در سبد خرید مشتری بررسی می‌شود.");

// Offers tab
inline const QString explainerTitle = QStringLiteral("پیشنهاد ویژه یعنی چه؟");
inline const QString explainerSubtitle = QStringLiteral("یک جایزه مشروط برای تشویق مشتری به خرید بیشتر");
inline const QString explainerExample = QStringLiteral("مثلاً تعیین می‌کنید اگر مبلغ سبد مشتری به حد مشخصی رسید، ارسال رایگان یا محصول هدیه دریافت کند. ولمورا شرط را بررسی و پیشنهاد را خودکار در سبد خرید اعمال می‌کند.");
inline const QString stepOne = QStringLiteral("یک مدل پیشنهاد انتخاب کنید");
inline const QString stepTwo = QStringLiteral("شرط خرید و جایزه را مشخص کنید");
inline const QString stepThree = QStringLiteral("اعمال پیشنهاد برای مشتری خودکار است");
inline const QString explainerNote = QStringLiteral("تفاوت با تخفیف محصول: تخفیف، قیمت یک کالا را مستقیم کم می‌کند؛ پیشنهاد ویژه فقط بعد از انجام شرط خرید فعال می‌شود.");
inline const QString listTitle = QStringLiteral("پیشنهادهای آماده");
inline const QString listSubtitle = QStringLiteral("یکی را انتخاب کنید، تنظیم کنید و فعال کنید");
inline const QString listNone = QStringLiteral("در حال حاضر پیشنهادی در دسترس نیست");
// Starts with a space so that it can follow a count directly: 3 and this suffix read "3 فعال".
inline const QString activeCountSuffix = QStringLiteral(" فعال");
inline const QString emptyTitle = QStringLiteral("فعلاً پیشنهاد ویژه‌ای برای فعال‌سازی وجود ندارد");
inline const QString emptyText = QStringLiteral("با پایین‌کشیدن صفحه می‌توانید دوباره بررسی کنید.");

// Offer card
inline const QString badgeActive = QStringLiteral("فعال");
inline const QString badgeInactive = QStringLiteral("غیرفعال");
inline const QString howCustomersUse = QStringLiteral("مشتری چطور از این پیشنهاد استفاده می‌کند؟");
// This text and the next match the two audience values of an offer, "first_order" and "all".
inline const QString audienceFirstOrder = QStringLiteral("فقط مشتریان خرید اول");
inline const QString audienceAll = QStringLiteral("همه مشتریان");
// This text and the next two match the three funding sources: "platform", "shared" and "store".
inline const QString fundingPlatform = QStringLiteral("هزینه با ولمورا");
inline const QString fundingShared = QStringLiteral("هزینه مشترک");
inline const QString fundingStore = QStringLiteral("هزینه با فروشگاه");
inline const QString stackable = QStringLiteral("قابل استفاده با تخفیف‌های دیگر");
// Speaks of both the management and the cost, so it is true only of an offer the platform pays
// for; the next text leaves the cost out.
inline const QString managedPlatformFunded = QStringLiteral("این پیشنهاد و هزینه آن توسط ولمورا مدیریت می‌شود.");
inline const QString managedByPlatform = QStringLiteral("مدیریت این پیشنهاد با ولمورا است.");
inline const QString configure = QStringLiteral("تنظیم و فعال‌سازی");
inline const QString editSettings = QStringLiteral("ویرایش تنظیمات");
inline const QString deactivate = QStringLiteral("غیرفعال‌کردن");
// The same word as the button above, but ending in a space because a name is to follow it.
inline const QString deactivateTitlePrefix = QStringLiteral("غیرفعال‌کردن ");
inline const QString deactivateMessage = QStringLiteral("پس از غیرفعال‌سازی، این پیشنهاد دیگر به مشتریان نمایش داده نمی‌شود.");

// Settings sheet
inline const QString sheetEditTitle = QStringLiteral("ویرایش تنظیمات پیشنهاد");
inline const QString sheetSetupTitle = QStringLiteral("تنظیم و فعال‌سازی پیشنهاد");
// Asks for the audience alone and says that the size of the discount comes from the offer, so it
// fits a sheet without a percent field.
inline const QString hintPercent = QStringLiteral("مخاطبان پیشنهاد را مشخص کنید. میزان تخفیف طبق تنظیمات این پیشنهاد اعمال می‌شود.");
inline const QString hintShipping = QStringLiteral("حداقل مبلغ سبد را مشخص کنید. هر مشتری که به این مبلغ برسد، ارسال رایگان دریافت می‌کند.");
inline const QString hintBuy = QStringLiteral("محصول و تعداد لازم برای خرید را انتخاب کنید؛ سپس هدیه‌ای را که مشتری می‌گیرد مشخص کنید.");
inline const QString hintSpend = QStringLiteral("حداقل مبلغ سبد را مشخص کنید و محصولی را که پس از رسیدن به آن مبلغ هدیه می‌دهید انتخاب کنید.");
inline const QString hintUnknown = QStringLiteral("تنظیمات زیر مشخص می‌کند چه مشتریانی و با چه شرایطی این پیشنهاد را دریافت کنند.");
inline const QString audienceLabel = QStringLiteral("چه مشتریانی این پیشنهاد را ببینند؟");
inline const QString audienceChoiceAll = QStringLiteral("همه مشتریان");
inline const QString audienceChoiceFirstOrder = QStringLiteral("فقط مشتریانی که هنوز خرید نکرده‌اند");
// The label fixes the unit of the typed amount as toman, so it has to change together with the
// unit the field is read in.
inline const QString minimumAmountLabel = QStringLiteral("حداقل مبلغ سبد برای فعال‌شدن (تومان)");
inline const QString qualifyingProductLabel = QStringLiteral("محصولی که مشتری باید بخرد");
inline const QString requiredQuantityLabel = QStringLiteral("تعداد لازم از محصول");
inline const QString rewardProductLabel = QStringLiteral("محصول هدیه‌ای که مشتری می‌گیرد");
inline const QString rewardQuantityLabel = QStringLiteral("تعداد محصول هدیه");
inline const QString saveChanges = QStringLiteral("ذخیره تغییرات");
inline const QString activateOffer = QStringLiteral("فعال‌کردن پیشنهاد");
// The wording rules out zero as well as text that is no number, so it suits fields whose smallest
// accepted value is above 0.
inline const QString invalidNumber = QStringLiteral("یک عدد معتبر بزرگ‌تر از صفر وارد کنید");
// Starts with a space because it completes a sentence that opens with the name of the thing to
// choose.
inline const QString chooseSuffix = QStringLiteral(" را انتخاب کنید");

// Promotions page
inline const QString tabDiscounts = QStringLiteral("تخفیف محصولات");
inline const QString tabOffers = QStringLiteral("پیشنهادهای ویژه");
inline const QString tabCampaigns = QStringLiteral("تخفیف داغ");

} // namespace velmora::promotion_texts
