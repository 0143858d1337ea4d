#pragma once

#include <QString>

// The orders feature's own texts: reasons, results of the repository and the messages of
// the orders holder.
namespace velmora::order_texts {

// Reject reasons, as the reject sheet lists them.
inline const QString kReasonNoResponse = QStringLiteral("عدم پاسخگویی به شماره همراه");
inline const QString kReasonOutOfStock = QStringLiteral("عدم موجودی محصول");
inline const QString kReasonStoreClosed = QStringLiteral("فروشگاه تعطیل است");

// Defaults of the order record.
inline const QString kPromotionName = QStringLiteral("پیشنهاد ویژه");
inline const QString kGiftName = QStringLiteral("محصول هدیه");

// The repository.
inline const QString kNetworkError = QStringLiteral("خطای شبکه");

// The orders holder.
inline const QString kLoadFailed = QStringLiteral("خطا در دریافت سفارشات");
inline const QString kNetworkOrServerError = QStringLiteral("خطای شبکه یا سرور");
inline const QString kChooseMinutes = QStringLiteral("دقیقه را انتخاب کنید");
inline const QString kChooseRejectReason = QStringLiteral("دلیل رد سفارش را انتخاب کنید");
inline const QString kAlreadyUpdated = QStringLiteral("وضعیت این سفارش قبلاً بروزرسانی شده است.");
inline const QString kStatusUpdateFailed = QStringLiteral("خطا در بروزرسانی وضعیت سفارش");
inline const QString kSeenFailed = QStringLiteral("خطا در ثبت مشاهده سفارش");
inline const QString kSeenNetworkError = QStringLiteral("خطای شبکه در ثبت مشاهده سفارش");
inline const QString kFromMissing = QStringLiteral("تاریخ شروع نباید خالی باشد");
inline const QString kToMissing = QStringLiteral("تاریخ پایان نباید خالی باشد");
inline const QString kFromAfterTo = QStringLiteral("تاریخ شروع نباید بعد از تاریخ پایان باشد");

} // namespace velmora::order_texts
