#pragma once

#include <QString>

// The campaign pages' own texts ("تخفیف داغ"), exactly as the owner reads them.
namespace velmora::campaign_texts {

inline const QString statusOffered = QStringLiteral("منتظر پاسخ شما");
inline const QString statusProposed = QStringLiteral("منتظر بررسی ولمورا");
inline const QString statusAwaitingSeller = QStringLiteral("پیشنهاد جدید ولمورا");
inline const QString statusApproved = QStringLiteral("توافق نهایی");
inline const QString statusApprovedByManagement = QStringLiteral("تایید توسط مدیریت");
inline const QString statusRejected = QStringLiteral("رد شده");
inline const QString statusWithdrawn = QStringLiteral("مشارکت متوقف شده");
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
inline const QString termsChanged = QStringLiteral("شرایط محصول تغییر کرده است. دوباره بررسی کنید.");
inline const QString decisionFailed = QStringLiteral("ثبت تصمیم انجام نشد");
inline const QString productsFailed = QStringLiteral("دریافت محصولات انجام نشد");
inline const QString withdrawDone = QStringLiteral("مشارکت این محصول متوقف شد");
inline const QString decisionDone = QStringLiteral("تصمیم شما ثبت شد");
inline const QString declineDone = QStringLiteral("دعوت تخفیف داغ رد شد");
inline const QString proposalSent = QStringLiteral("محصول شما برای بررسی ارسال شد");

} // namespace velmora::campaign_texts
