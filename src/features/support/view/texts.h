/*
 * Holds the Persian wording of the support page, its ticket cards, its result messages and its
 * composer. Each text is an inline const QString, so the files that include this header share one
 * object per text, and QStringLiteral lays the characters out at compile time. None of the texts
 * has a placeholder; a caller that needs a value in one has to join it on.
 */
#pragma once

#include <QString>

namespace velmora::support_view_texts {

// Header and scopes
inline const QString kTitle = QStringLiteral("پشتیبانی و پیگیری");
inline const QString kSubtitle = QStringLiteral("درخواست خود را ثبت کنید و پاسخ پشتیبانی را همین جا ببینید");
// The word holds a zero-width non-joiner between its two parts. Retyped without it, the letters
// run together and the word is misspelt.
inline const QString kRefresh = QStringLiteral("تازه‌سازی");
inline const QString kNewTicket = QStringLiteral("درخواست جدید");
inline const QString kActiveScope = QStringLiteral("در حال پیگیری");
inline const QString kArchivedScope = QStringLiteral("بایگانی");

// List states
inline const QString kLoadFailed = QStringLiteral("دریافت درخواست‌ها انجام نشد");
inline const QString kTryAgain = QStringLiteral("تلاش دوباره");
inline const QString kNoActive = QStringLiteral("درخواست فعالی ندارید");
inline const QString kNoActiveBody = QStringLiteral("سوال یا مشکل خود را ثبت کنید و پاسخ پشتیبانی را همین جا ببینید.");
inline const QString kCreateTicket = QStringLiteral("ثبت درخواست پشتیبانی");
inline const QString kArchiveEmpty = QStringLiteral("بایگانی خالی است");
inline const QString kArchiveEmptyBody = QStringLiteral("درخواست‌های رسیدگی شده پس از بایگانی اینجا نمایش داده می‌شوند.");

// Ticket card
inline const QString kTicketPrefix = QStringLiteral("درخواست #");
inline const QString kEdited = QStringLiteral("ویرایش شده");
inline const QString kSupportReply = QStringLiteral("پاسخ پشتیبانی");
inline const QString kEdit = QStringLiteral("ویرایش");
inline const QString kDelete = QStringLiteral("حذف");
// Same word as kArchivedScope but a constant of its own: here it names the action on a ticket,
// there the list, so either can be reworded alone.
inline const QString kArchive = QStringLiteral("بایگانی");

// Outcomes
inline const QString kCreated = QStringLiteral("درخواست پشتیبانی ثبت شد");
inline const QString kEditedDone = QStringLiteral("متن درخواست ویرایش شد");
inline const QString kSaveFailed = QStringLiteral("ثبت درخواست انجام نشد");
inline const QString kArchived = QStringLiteral("درخواست بایگانی شد");
inline const QString kArchiveFailed = QStringLiteral("بایگانی درخواست انجام نشد");
inline const QString kDeleteTitle = QStringLiteral("حذف درخواست");
// The sentence states that the ticket has not been looked at yet, so it fits only a ticket for
// which that is true.
inline const QString kDeleteMessage = QStringLiteral("این درخواست هنوز بررسی نشده است. برای حذف آن مطمئن هستید؟");
inline const QString kDeleted = QStringLiteral("درخواست حذف شد");
inline const QString kDeleteFailed = QStringLiteral("حذف درخواست انجام نشد");

// Composer
inline const QString kComposeNew = QStringLiteral("درخواست جدید برای پشتیبانی");
inline const QString kComposeEdit = QStringLiteral("ویرایش درخواست");
inline const QString kComposeNote = QStringLiteral("سوال یا مشکل را با جزئیات بنویسید");
inline const QString kClose = QStringLiteral("بستن");
inline const QString kComposeInfo = QStringLiteral("پاسخ پشتیبانی پس از بررسی در همین صفحه نمایش داده می‌شود.");
inline const QString kComposeHint = QStringLiteral("متن درخواست پشتیبانی");
inline const QString kSubmit = QStringLiteral("ثبت درخواست");
inline const QString kSaveChanges = QStringLiteral("ذخیره تغییرات");
// The minimum of 3 is written into the sentence as a Persian digit and does not follow the length
// check: a minimum of 5 would need this text edited too.
inline const QString kTooShort = QStringLiteral("متن درخواست باید حداقل ۳ نویسه باشد");

} // namespace velmora::support_view_texts
