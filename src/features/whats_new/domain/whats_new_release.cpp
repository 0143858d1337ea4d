/*
 * Supplies the release notes as one constant record. It is built on the first call and lives until
 * the program ends, so callers may keep the reference, as WhatsNewService does.
 */
#include "features/whats_new/domain/whats_new_release.h"

namespace velmora {

const WhatsNewRelease &ownerAppRelease()
{
    // The id, not the build, is what gets remembered: whoever saw the notes in build 38 does not
    // see them again in 41 or 42. A new id makes them due again. The order of the items is the
    // order of the rows in the dialog.
    static const WhatsNewRelease release{
        QStringLiteral("owner_app_v4_1_2026_10"),
        {38, 41, 42},
        QStringLiteral("تازه‌های نسخه ۴.۱ ولمورا"),
        QStringLiteral("فرصت‌های بیشتر برای فروش ویژه و مدیریت آسان‌تر محصولات"),
        {
            {QStringLiteral("mark_email_unread"), QStringLiteral("دعوت‌ها و درخواست‌ها در یک جا"),
             QStringLiteral("در بخش «ارتقای فروش»، تب «تخفیف داغ»، دعوت‌ها و درخواست‌های خود را ببینید و برای هر محصول "
                            "جداگانه تصمیم بگیرید.")},
            {QStringLiteral("local_fire_department"), QStringLiteral("مشارکت در کمپین بدون دعوت"),
             QStringLiteral("از کمپین‌های قابل مشارکت، محصول و شرایط پیشنهادی خود را برای بررسی ارسال کنید. ولمورا سهم خود "
                            "را پس از بررسی درخواست مشخص می‌کند.")},
            {QStringLiteral("receipt_long"), QStringLiteral("شرایط تخفیف روشن‌تر"),
             QStringLiteral("درصد و هزینه تخفیف هر محصول، سهم شما و ولمورا و مهلت پاسخ را واضح‌تر ببینید و نتیجه بررسی "
                            "درخواست را پیگیری کنید.")},
            {QStringLiteral("restore"), QStringLiteral("بازگردانی محصولات حذف شده"),
             QStringLiteral("در صفحه محصولات، تب «حذف‌شده‌ها» را باز کنید و محصول موردنظرتان را با دکمه «بازگردانی» به "
                            "فهرست محصولات برگردانید.")},
        },
    };
    return release;
}

} // namespace velmora
