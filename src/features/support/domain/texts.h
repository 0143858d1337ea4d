/*
 * Holds the Persian wording of the ticket statuses and of the format errors as plain constants,
 * with no logic. Being `inline`, each is one QString shared by the sources that include the
 * header, and QStringLiteral stores its characters in the program's data.
 */
#pragma once

#include <QString>

namespace velmora::support_texts {

// Status labels
inline const QString kPending = QStringLiteral("در انتظار بررسی");
inline const QString kInProgress = QStringLiteral("در حال بررسی");
inline const QString kResolved = QStringLiteral("رسیدگی شده");

// Format errors (logged only; the caller sees the parse failure text)
inline const QString kBadData = QStringLiteral("پاسخ پشتیبانی نامعتبر است");
inline const QString kBadList = QStringLiteral("فهرست درخواست‌ها نامعتبر است");
inline const QString kBadPagination = QStringLiteral("صفحه‌بندی درخواست‌ها نامعتبر است");
inline const QString kBadTicket = QStringLiteral("درخواست پشتیبانی نامعتبر است");
inline const QString kBadStatus = QStringLiteral("وضعیت درخواست نامعتبر است");
inline const QString kBadReply = QStringLiteral("پاسخ پشتیبانی نامعتبر است");
inline const QString kBadDeletedId = QStringLiteral("شناسه درخواست حذف شده نامعتبر است");

} // namespace velmora::support_texts
