/*
 * Holds the Persian wording of the campaign screens as shared constants, from statuses and
 * messages to the proposal form. Sentences that carry values are cut into pieces around each
 * value, and the spaces at the cut ends belong to the pieces: trimming one would run words and
 * numbers together. Digits inside the literals are already Persian, while inserted values have to
 * be converted, as the campaign_format functions do. Limits quoted in a text are only wording, so
 * they must be kept equal to the checks they describe.
 */
#pragma once

#include <QString>

// The campaign pages' own texts ("تخفیف داغ"), exactly as the owner reads them.
namespace velmora::campaign_texts {

// Waits for the store's answer, where statusProposed waits for the platform's review: the two tell
// the owner whose turn it is.
inline const QString statusOffered = QStringLiteral("منتظر پاسخ شما");
inline const QString statusProposed = QStringLiteral("منتظر بررسی ولمورا");
// Announces a new offer from the platform, so the next step is the store's again.
inline const QString statusAwaitingSeller = QStringLiteral("پیشنهاد جدید ولمورا");
// Speaks of a final agreement, while the next text speaks of approval by management; the two are
// not interchangeable.
inline const QString statusApproved = QStringLiteral("توافق نهایی");
inline const QString statusApprovedByManagement = QStringLiteral("تایید توسط مدیریت");
inline const QString statusRejected = QStringLiteral("رد شده");
// A participation that was stopped, as opposed to the refusal in statusRejected.
inline const QString statusWithdrawn = QStringLiteral("مشارکت متوقف شده");
// Has the same words as responseOver but is its own constant, so a change of wording here does not
// reach the other.
inline const QString statusExpired = QStringLiteral("مهلت پاسخ تمام شده");
inline const QString statusUnknown = QStringLiteral("وضعیت نامشخص");
inline const QString deletedProduct = QStringLiteral("محصول حذف شده");

// Repository
inline const QString repositoryFailure = QStringLiteral("دریافت اطلاعات تخفیف داغ انجام نشد. دوباره تلاش کنید.");

// State holder
inline const QString listFailed = QStringLiteral("دریافت تخفیف داغ انجام نشد");
inline const QString storeChangedReload = QStringLiteral("فروشگاه تغییر کرده است. دوباره دریافت کنید.");
inline const QString detailUnavailable = QStringLiteral("درخواست در دسترس نیست");
inline const QString otherStoreInvitation = QStringLiteral("این درخواست مربوط به فروشگاه فعال نیست.");
// Asks for a second look because the product's terms are no longer the ones the owner saw before.
inline const QString termsChanged = QStringLiteral("شرایط محصول تغییر کرده است. دوباره بررسی کنید.");
inline const QString decisionFailed = QStringLiteral("ثبت تصمیم انجام نشد");
inline const QString productsFailed = QStringLiteral("دریافت محصولات انجام نشد");
// Confirms a stop for one product, whereas declineDone speaks of the whole invitation.
inline const QString withdrawDone = QStringLiteral("مشارکت این محصول متوقف شد");
inline const QString decisionDone = QStringLiteral("تصمیم شما ثبت شد");
inline const QString declineDone = QStringLiteral("دعوت تخفیف داغ رد شد");
inline const QString proposalSent = QStringLiteral("محصول شما برای بررسی ارسال شد");
// States the rule that an invitation holding an approved product cannot be declined as a whole;
// stopParticipation is the wording for leaving with a single product.
inline const QString agreedCannotDecline = QStringLiteral("این دعوت محصول تاییدشده دارد و رد نمی‌شود.");
inline const QString addingClosed = QStringLiteral("افزودن محصول به این دعوت دیگر ممکن نیست.");

// Cards and dialogs
inline const QString responseOver = QStringLiteral("مهلت پاسخ تمام شده");
inline const QString moreOptions = QStringLiteral("گزینه‌های دیگر");
inline const QString details = QStringLiteral("جزئیات");
inline const QString stopParticipation = QStringLiteral("توقف مشارکت این محصول");
inline const QString yourShare = QStringLiteral("سهم شما از تخفیف");
inline const QString platformShare = QStringLiteral("سهم ولمورا از تخفیف");
inline const QString perUnitCost = QStringLiteral("هزینه تخفیف برای هر محصول");
inline const QString customerPrice = QStringLiteral("قیمت برای مشتری");
// The count goes between this and unitSuffix, as in "تعداد: ۲۰ عدد"; both spaces come from the
// constants.
inline const QString countPrefix = QStringLiteral("تعداد: ");
inline const QString unitSuffix = QStringLiteral(" عدد");
// Begins with the percent sign and no space, so that it sits directly on the number: "۱۵٪ تخفیف
// مشتری".
inline const QString customerDiscountSuffix = QStringLiteral("٪ تخفیف مشتری");
// After a price change the owner is told to wait for a new offer, not to answer the present one.
inline const QString priceChangedWarning = QStringLiteral("قیمت تغییر کرده؛ منتظر پیشنهاد تازه ولمورا باشید.");
inline const QString accept = QStringLiteral("تایید مشارکت");
inline const QString reject = QStringLiteral("عدم مشارکت");
inline const QString productsHeading = QStringLiteral("محصولات تخفیف داغ");
inline const QString productsCountSuffix = QStringLiteral(" محصول برای بررسی و پاسخ");
inline const QString noProductsRegistered = QStringLiteral("محصولی برای این دعوت ثبت نشده است");
inline const QString closeDetails = QStringLiteral("بستن جزئیات");
inline const QString factBasePrice = QStringLiteral("قیمت اصلی");
inline const QString factCustomerPrice = QStringLiteral("قیمت مشتری");
inline const QString factCustomerDiscount = QStringLiteral("تخفیف مشتری");
inline const QString factStock = QStringLiteral("تعداد کل تخفیفی");
inline const QString factPerOrder = QStringLiteral("تعداد در هر سفارش");
inline const QString factPerCustomer = QStringLiteral("تعداد برای هر مشتری");
// Makes the customer limit count over the whole campaign, as in "۴ عدد در کل کمپین", and not per
// order or per day.
inline const QString perCustomerSuffix = QStringLiteral(" عدد در کل کمپین");
// Takes the place of the number when there is no customer limit. It speaks of the total bought, so
// a limit per order can still apply.
inline const QString noCustomerLimit = QStringLiteral("بدون محدودیت مجموع خرید");
// An amount follows. Text from campaignMoney already ends in the toman unit, so no unit is kept
// here.
inline const QString maxCostPrefix = QStringLiteral("حداکثر هزینه تخفیف شما: ");
// Both shares are taken from the base price, not one from what the other leaves. For 200,000 toman
// with 10 and 5 percent they are 20,000 and 10,000, so the customer pays 170,000, not 171,000.
inline const QString sharesNote = QStringLiteral("سهم‌ها برای هر واحد و از قیمت اصلی محاسبه می‌شوند. مبالغ قبل از کارمزد و سایر کسورات هستند.");
inline const QString adminNotePrefix = QStringLiteral("یادداشت ولمورا: ");
inline const QString sellerNotePrefix = QStringLiteral("یادداشت شما: ");
inline const QString close = QStringLiteral("بستن");
inline const QString cancel = QStringLiteral("انصراف");
inline const QString minimumDiscountTitle = QStringLiteral("حداقل تخفیف مشتری");
// Common start of two sentences: the number follows, then minimumInvitationSuffix or
// opportunityMinimumSuffix, as in "حداقل ۱۵٪ تخفیف؛". A change here has to read well with both.
inline const QString minimumPrefix = QStringLiteral("حداقل ");
inline const QString minimumInvitationSuffix = QStringLiteral("٪ تخفیف؛ تخفیف بیشتر مجاز است.");
inline const QString emptyTitle = QStringLiteral("هنوز دعوتی ندارید");
inline const QString emptyText = QStringLiteral("دعوت‌های فروش ویژه این فروشگاه اینجا نمایش داده می‌شوند تا شرایط محصولات را ببینید و برای مشارکت تصمیم بگیرید.");
inline const QString emptyAction = QStringLiteral("بررسی دعوت‌های جدید");

// Invitations tab
inline const QString tabInvitations = QStringLiteral("دعوت‌ها و درخواست‌ها");
inline const QString tabActive = QStringLiteral("کمپین‌های فعال");
inline const QString inboxTitle = QStringLiteral("دعوت‌ها و درخواست‌های شما");
inline const QString inboxText = QStringLiteral("شرایط دعوت‌ها را بررسی کنید و وضعیت درخواست‌های خود را ببینید.");
inline const QString retry = QStringLiteral("تلاش دوباره");
inline const QString moreInvitations = QStringLiteral("دعوت‌های بیشتر");
inline const QString ownRequestSubtitle = QStringLiteral("درخواست مشارکت شما");
inline const QString invitedSubtitle = QStringLiteral("برای یک فروش ویژه دعوت شده‌اید");
inline const QString badgeOwnRequest = QStringLiteral("درخواست شما");
inline const QString badgeNew = QStringLiteral("دعوت جدید");
inline const QString badgeAgreed = QStringLiteral("مشارکت ثبت شده");
inline const QString badgeViewed = QStringLiteral("دعوت مشاهده شده");
inline const QString badgeDeclined = QStringLiteral("دعوت رد شده");
inline const QString startPrefix = QStringLiteral("شروع: ");
inline const QString endPrefix = QStringLiteral("پایان: ");
inline const QString deadlinePrefix = QStringLiteral("مهلت پاسخ: ");
// For campaigns the store asks to join; deadlinePrefix is the wording for the time left to answer
// an invitation.
inline const QString requestDeadlinePrefix = QStringLiteral("مهلت درخواست: ");
inline const QString windowsPrefix = QStringLiteral("ساعت اجرا: ");
// Persian comma and a space, which campaignWindows puts between the daily windows: two give "۱۱:۰۰
// تا ۱۵:۰۰، ۱۹:۰۰ تا ۲۳:۰۰", and a single one gets no separator.
inline const QString windowsJoin = QStringLiteral("، ");
inline const QString openOwnRequest = QStringLiteral("مشاهده درخواست مشارکت");
inline const QString openInvitation = QStringLiteral("مشاهده و پاسخ به دعوت");

// Participation request panel
inline const QString opportunitiesTitle = QStringLiteral("کمپین‌های فعال برای مشارکت");
inline const QString opportunitiesText = QStringLiteral("یک کمپین انتخاب کنید و درخواست بدهید؛ سهم ولمورا پس از بررسی مشخص می‌شود.");
inline const QString noOpportunities = QStringLiteral("فعلا کمپینی برای دریافت درخواست باز نیست.");
inline const QString moreCampaigns = QStringLiteral("کمپین‌های بیشتر");
inline const QString opportunitySubtitle = QStringLiteral("پذیرش درخواست مشارکت از فروشگاه‌ها");
// Follows minimumPrefix and the number. Unlike the invitation's ending, it asks the owner to
// propose a product and a share.
inline const QString opportunityMinimumSuffix = QStringLiteral("٪ تخفیف؛ محصول و سهم خود را برای بررسی پیشنهاد دهید.");
inline const QString requestButton = QStringLiteral("انتخاب محصول و درخواست مشارکت");
// Asks for more than storeChangedReload does: the panel has to be closed and the request started
// again, not just loaded anew.
inline const QString panelStoreChanged = QStringLiteral("فروشگاه تغییر کرده است؛ این پنجره را ببندید و دوباره درخواست بدهید.");
inline const QString foreignCampaign = QStringLiteral("اطلاعات کمپین مربوط به فروشگاه فعال نیست.");
inline const QString campaignsFailed = QStringLiteral("دریافت کمپین‌ها انجام نشد.");
// Sends the owner back to loading the campaigns, not just the products.
inline const QString requestProductsFailed = QStringLiteral("دریافت محصولات انجام نشد؛ کمپین‌ها را دوباره دریافت کنید.");
// Names the conditions for a request: at least one product that is active and has a valid price.
inline const QString noEligibleProduct = QStringLiteral("برای درخواست، یک محصول فعال با قیمت معتبر لازم است.");
inline const QString requestFailed = QStringLiteral("ثبت درخواست انجام نشد؛ درخواست‌های خود را بررسی کنید.");

// Detail screen
inline const QString titleOwnRequest = QStringLiteral("درخواست مشارکت شما");
// Repeats the words of openInvitation, as titleOwnRequest repeats ownRequestSubtitle; edit both of
// a pair if they are to keep matching.
inline const QString titleInvitation = QStringLiteral("مشاهده و پاسخ به دعوت");
inline const QString backTooltip = QStringLiteral("بازگشت به تخفیف داغ");
inline const QString refreshTooltip = QStringLiteral("دریافت شرایط جدید");
inline const QString noItemsPanel = QStringLiteral("محصولی پیشنهاد نشده است. می‌توانید محصولی از منوی خود برای بررسی اضافه کنید.");
inline const QString addProduct = QStringLiteral("افزودن محصول");
inline const QString cancelRequest = QStringLiteral("لغو درخواست");
// For an invitation the owner refuses the whole of it, while cancelRequest takes back a request
// the owner made; the dialog texts below keep the same split.
inline const QString declineInvitation = QStringLiteral("رد کل دعوت");
inline const QString acceptTitlePrefix = QStringLiteral("تایید مشارکت ");
inline const QString rejectTitle = QStringLiteral("عدم مشارکت");
// The product's name comes first, so this piece starts with a space and closes the question.
inline const QString rejectBodySuffix = QStringLiteral(" در این تخفیف داغ شرکت نکند؟");
inline const QString recordDecision = QStringLiteral("ثبت تصمیم");
inline const QString withdrawTitle = QStringLiteral("توقف مشارکت");
inline const QString withdrawBodyPrefix = QStringLiteral("فروش‌های جدید ");
// Follows withdrawBodyPrefix and the product's name. It limits the effect to new sales: orders
// already placed keep the terms they were agreed under.
inline const QString withdrawBodySuffix = QStringLiteral(" از مشارکت خارج می‌شوند. سفارش‌های ثبت شده قبلی طبق توافق خود باقی می‌مانند.");
inline const QString factYourShare = QStringLiteral("سهم شما:");
inline const QString factPlatformShare = QStringLiteral("سهم ولمورا");
inline const QString percentOfBase = QStringLiteral("٪ از قیمت اصلی");
inline const QString perProductSuffix = QStringLiteral(" برای هر محصول");
inline const QString costCeiling = QStringLiteral("سقف هزینه در صورت فروش همه محصولات");
// Takes the count and then the unit cost between its three pieces. With 20 products at 10,000
// toman each, the ceiling it explains is 200,000 toman. The real cost depends on what is sold.
inline const QString basedOnSalesPrefix = QStringLiteral("بر اساس فروش ");
inline const QString basedOnSalesMiddle = QStringLiteral(" محصول، با سهم تخفیف ");
inline const QString basedOnSalesSuffix = QStringLiteral(" برای هر محصول محاسبه شده است. هزینه واقعی به تعداد فروش بستگی دارد.");
inline const QString beforeFees = QStringLiteral("این مبالغ قبل از کارمزد و سایر کسورات هستند.");
inline const QString rangePrefix = QStringLiteral("بازه تخفیف داغ: ");
// Stands between the start and the end that follow rangePrefix, with a space on both sides.
inline const QString rangeJoin = QStringLiteral(" تا ");
inline const QString declineTitle = QStringLiteral("رد دعوت تخفیف داغ");
// Speaks of pending products only, which fits agreedCannotDecline: an approved product is not
// swept away by this step.
inline const QString declineBody = QStringLiteral("تمام محصولات در انتظار این دعوت رد شوند؟");
inline const QString declineConfirm = QStringLiteral("رد دعوت");
inline const QString cancelRequestTitle = QStringLiteral("لغو درخواست تخفیف داغ");
inline const QString cancelRequestBody = QStringLiteral("درخواست و تمام محصولات در انتظار بررسی لغو شوند؟");
inline const QString noOtherProduct = QStringLiteral("محصول دیگری برای افزودن وجود ندارد");

// Invitation prompt and opening an invitation
inline const QString promptTitle = QStringLiteral("دعوت به تخفیف داغ");
inline const QString promptSubtitle = QStringLiteral("یک فرصت برای فروش ویژه");
inline const QString promptText = QStringLiteral("شرایط و سهم تخفیف هر محصول را ببینید و پاسخ خود را ثبت کنید.");
inline const QString promptNote = QStringLiteral("مشاهده دعوت به معنی تایید مشارکت نیست");
inline const QString promptUnseenSuffix = QStringLiteral(" دعوت مشاهده نشده دارید");
inline const QString promptOpen = QStringLiteral("مشاهده شرایط و پاسخ");
inline const QString promptLater = QStringLiteral("بعدا بررسی می‌کنم");
inline const QString openTitle = QStringLiteral("دعوت تخفیف داغ");
// For a store the owner has no access to. When the store can be reached, the otherStore pieces
// offer a switch instead.
inline const QString storeUnavailable = QStringLiteral("فروشگاه این دعوت در دسترس شما نیست.");
inline const QString understood = QStringLiteral("متوجه شدم");
// The store's name goes between this and otherStoreSuffix, which then asks whether to move to that
// store.
inline const QString otherStorePrefix = QStringLiteral("این دعوت برای ");
inline const QString otherStoreSuffix = QStringLiteral(" است. برای مشاهده، به همین فروشگاه برویم؟");
inline const QString switchStore = QStringLiteral("تغییر فروشگاه");

// Proposal form
inline const QString proposalAddTitle = QStringLiteral("افزودن محصول به تخفیف داغ");
inline const QString proposalRequestTitle = QStringLiteral("درخواست مشارکت در تخفیف داغ");
inline const QString proposalClose = QStringLiteral("بستن فرم درخواست");
inline const QString proposalSubmitAdd = QStringLiteral("ارسال برای بررسی");
inline const QString proposalSubmitRequest = QStringLiteral("ارسال درخواست برای بررسی");
// Sets the order of events: the owner proposes, the platform then decides its own share, and
// sending the form starts no discount.
inline const QString proposalIntro = QStringLiteral("محصول، سهم تخفیف پیشنهادی و تعداد را مشخص کنید. ولمورا سهم خود را پس از بررسی درخواست شما مشخص می‌کند. ارسال درخواست به معنی شروع تخفیف نیست.");
inline const QString sectionProduct = QStringLiteral("انتخاب محصول");
inline const QString pickerLabel = QStringLiteral("جستجو و انتخاب محصول");
inline const QString sectionShare = QStringLiteral("سهم تخفیف پیشنهادی شما");
inline const QString shareLabel = QStringLiteral("سهم شما از قیمت اصلی (درصد)");
// Ends on "at least", so the minimum share has to follow or the sentence stays open.
inline const QString shareHelpPrefix = QStringLiteral("درصدی از قیمت اصلی که پیشنهاد می‌کنید شما پرداخت کنید؛ حداقل ");
inline const QString shareProposedPrefix = QStringLiteral("تخفیف پیشنهادی شما: ");
inline const QString sharePlatformLater = QStringLiteral("سهم ولمورا پس از بررسی درخواست شما مشخص می‌شود.");
// Price with the owner's proposal alone, as the platform's share is not yet known: 200,000 toman
// at 10 percent reads 180,000.
inline const QString shareCurrentPricePrefix = QStringLiteral("قیمت با پیشنهاد فعلی شما: ");
inline const QString shareUnitCostPrefix = QStringLiteral("هزینه تخفیف شما در هر واحد: ");
inline const QString sectionQuantity = QStringLiteral("چند عدد و با چه شرایطی بفروشید؟");
inline const QString stockQuestion = QStringLiteral("در کل کمپین چند عدد با تخفیف بفروشید؟");
inline const QString stockLabel = QStringLiteral("تعداد کل تخفیفی");
// The example of 20 covers sales to all customers over the whole campaign; the number does not
// start afresh each day.
inline const QString stockHelp = QStringLiteral("مثلاً ۲۰ یعنی مجموع فروش تخفیفی به همه مشتری‌ها حداکثر ۲۰ عدد است. این تعداد برای کل کمپین است، نه برای هر روز.");
inline const QString orderQuestion = QStringLiteral("در یک سفارش چند عدد با تخفیف قابل خرید باشد؟");
inline const QString orderLabel = QStringLiteral("تعداد در هر سفارش");
// Limits one order only. The next order is counted separately, so this alone does not bound what
// one customer buys.
inline const QString orderHelp = QStringLiteral("مثلاً ۲ یعنی در یک سفارش حداکثر ۲ عدد از این محصول با تخفیف قابل خرید است. سفارش بعدی جدا حساب می‌شود.");
inline const QString customerToggle = QStringLiteral("خرید هر مشتری را هم محدود کنم");
inline const QString customerToggleHelp = QStringLiteral("اختیاری؛ مجموع خرید یک مشتری در همه سفارش‌های کل کمپین را محدود می‌کند.");
inline const QString customerQuestion = QStringLiteral("هر مشتری در کل کمپین چند عدد با تخفیف بخرد؟");
inline const QString customerLabel = QStringLiteral("تعداد برای هر مشتری");
// Example of both limits together: 4 per customer and 2 per order allow two orders of 2. The count
// runs over the whole campaign, not per day.
inline const QString customerHelp = QStringLiteral("مثلاً ۴ یعنی مجموع خرید مشتری حداکثر ۴ عدد است؛ اگر هر سفارش ۲ عدد باشد، می‌تواند دو سفارش ۲ عددی بخرد. این تعداد هر روز از نو شروع نمی‌شود.");
inline const QString summaryHeading = QStringLiteral("با این تنظیمات چه اتفاقی می‌افتد؟");
inline const QString summaryStockPrefix = QStringLiteral("در کل مدت کمپین، حداکثر ");
// Sits between the total and the limit per order; summaryStockSuffix then closes the sentence, so
// the order of the two numbers is fixed by the wording.
inline const QString summaryStockMiddle = QStringLiteral(" عدد از این محصول با تخفیف فروخته می‌شود؛ در هر سفارش حداکثر ");
inline const QString summaryStockSuffix = QStringLiteral(" عدد.");
inline const QString summaryCustomerPrefix = QStringLiteral("هر مشتری در مجموع همه سفارش‌هایش حداکثر ");
// Earlier purchases are taken off the limit: with 4 allowed and 2 already bought, 2 remain.
inline const QString summaryCustomerSuffix = QStringLiteral(" عدد با تخفیف می‌خرد. خریدهای قبلی او از این تعداد کم می‌شود.");
// Replaces the customer sentence when no such limit is set; the total stock is then what ends
// repeat purchases.
inline const QString summaryNoCustomer = QStringLiteral("مشتری می‌تواند در سفارش‌های جداگانه دوباره از تخفیف استفاده کند، تا تعداد کل تخفیفی تمام شود.");
inline const QString summaryCostPrefix = QStringLiteral("هزینه تخفیف شما در صورت فروش همه ");
// The piece count comes before it and the amount after it. With 20 pieces at 10,000 toman the
// amount is 200,000.
inline const QString summaryCostMiddle = QStringLiteral(" عدد: ");
inline const QString summaryCostNote = QStringLiteral("قبل از کارمزد و سایر کسورات؛ مبلغ واقعی به تعداد فروش بستگی دارد.");
inline const QString noteLabel = QStringLiteral("توضیح برای ولمورا");
inline const QString proposalFootnote = QStringLiteral("درخواست شما پس از بررسی و تعیین سهم ولمورا نهایی می‌شود.");
inline const QString errorProduct = QStringLiteral("یک محصول انتخاب کنید");
// Concerns the total discount, whereas the errorShareMinimum pieces concern the owner's share
// alone.
inline const QString errorShareRange = QStringLiteral("مجموع تخفیف باید بین صفر تا ۱۰۰ درصد باشد");
inline const QString errorShareMinimumPrefix = QStringLiteral("سهم شما باید حداقل ");
inline const QString errorShareMinimumSuffix = QStringLiteral(" درصد باشد");
// The range is typed into the literal, so a changed limit needs new words here and in
// errorOrderRange.
inline const QString errorStockRange = QStringLiteral("تعداد کل را بین ۱ تا ۱۰۰٬۰۰۰ عدد وارد کنید");
inline const QString errorOrderRange = QStringLiteral("تعداد هر سفارش را بین ۱ تا ۱۰۰۰ عدد وارد کنید");
// Equal numbers pass by this wording: with a total of 20, an order limit of 20 is allowed and 21
// is not.
inline const QString errorOrderAboveStock = QStringLiteral("تعداد هر سفارش نمی‌تواند بیشتر از تعداد کل تخفیفی باشد");
inline const QString errorCustomerMinimum = QStringLiteral("تعداد هر مشتری را حداقل ۱ عدد وارد کنید");
// Together with errorCustomerAboveStock it bounds the customer limit on both sides: with 2 per
// order and 20 in total, 2 to 20 fits.
inline const QString errorCustomerBelowOrder = QStringLiteral("تعداد هر مشتری نباید کمتر از تعداد مجاز در یک سفارش باشد");
inline const QString errorCustomerAboveStock = QStringLiteral("تعداد هر مشتری نمی‌تواند بیشتر از تعداد کل تخفیفی باشد");

} // namespace velmora::campaign_texts
