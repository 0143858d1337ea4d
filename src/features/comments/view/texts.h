/*
 * Persian wording for the comment page, its statistics, the comment items and the reply editor,
 * kept as shared constants. The inline variables give the including source files one object per
 * text.
 */
#pragma once

#include <QString>

namespace velmora::comment_view_texts {

// Page
inline const QString kTitle = QStringLiteral("نظرات مشتریان");
inline const QString kSubtitle = QStringLiteral("بازخورد مشتریان را ببینید و پاسخ فروشگاه را ثبت کنید");
// The leading space separates the word from the number it is appended to.
inline const QString kCountSuffix = QStringLiteral(" نظر");
inline const QString kRefresh = QStringLiteral("به‌روزرسانی");
inline const QString kEmptyTitle = QStringLiteral("هنوز نظری ثبت نشده است");
inline const QString kEmptyBody = QStringLiteral("نظرهای جدید مشتریان در این صفحه نمایش داده می‌شوند.");

// Statistics
inline const QString kAverage = QStringLiteral("میانگین امتیاز");
// The five is a Persian digit inside the text, so the top of the scale is fixed here.
inline const QString kOutOfFive = QStringLiteral("از ۵");
inline const QString kReplied = QStringLiteral("پاسخ داده شده");
inline const QString kUnanswered = QStringLiteral("بدون پاسخ");
inline const QString kResponseRate = QStringLiteral("نرخ پاسخگویی");
inline const QString kPercent = QStringLiteral("٪");

// Comment item
inline const QString kAnonymousInitial = QStringLiteral("م");
// The initial above is the first letter of this word, so the two change together.
inline const QString kAnonymous = QStringLiteral("مشتری");
inline const QString kNoRating = QStringLiteral("بدون امتیاز");
inline const QString kStoreReply = QStringLiteral("پاسخ فروشگاه");
inline const QString kEditReply = QStringLiteral("ویرایش پاسخ");
inline const QString kDeleteReply = QStringLiteral("حذف پاسخ");
inline const QString kReply = QStringLiteral("پاسخ دادن");
inline const QString kDeleteMessage = QStringLiteral("پاسخ فروشگاه از این نظر حذف می‌شود. ادامه می‌دهید؟");

// Reply editor
inline const QString kReplyTitle = QStringLiteral("پاسخ به نظر");
// Tells the owner that a reply reaches the customer after approval, not at once.
inline const QString kReplyNote = QStringLiteral("پاسخ پس از تایید برای مشتری نمایش داده می‌شود");
inline const QString kClose = QStringLiteral("بستن");
inline const QString kReplyHint = QStringLiteral("پاسخ فروشگاه را بنویسید");
inline const QString kSaveChanges = QStringLiteral("ذخیره تغییرات");
inline const QString kSubmitReply = QStringLiteral("ثبت پاسخ");
inline const QString kReplyEmpty = QStringLiteral("متن پاسخ را وارد کنید");
// The minimum of five letters is spelled out in the wording, so it must change together with the
// limit it reports.
inline const QString kReplyTooShort = QStringLiteral("پاسخ باید حداقل ۵ حرف باشد");

} // namespace velmora::comment_view_texts
