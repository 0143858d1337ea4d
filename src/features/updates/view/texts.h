/*
 * Holds the Persian wording for updates: the installer dialog, the restart dialog and the main
 * shell's entry. The entry also borrows texts from the two dialog groups, so a rewording there can
 * show up in the shell. The texts are complete in themselves, except for downloadingPrefix and
 * percentSign, which the entry puts around a number.
 */
#pragma once

#include <QString>

namespace velmora::update_texts {

// The installer dialog.
inline const QString dialogTitle = QStringLiteral("بروزرسانی اپلیکیشن");
inline const QString dialogBody = QStringLiteral("نسخه جدیدی از اپلیکیشن منتشر شده است و آماده دانلود و نصب است.");
inline const QString preparing = QStringLiteral("در حال آماده‌سازی...");
// The main shell's entry shows this too, when its installer run throws.
inline const QString failed = QStringLiteral("بروزرسانی ناموفق بود. دوباره تلاش کنید.");
// A program built without the update key cannot trust any installer.
inline const QString noUpdateKey =
    QStringLiteral("کلید بروزرسانی در تنظیمات برنامه تعریف نشده است؛ نسخه جدید را نمی‌توان از اینجا نصب کرد.");
inline const QString later = QStringLiteral("بعداً");
// notInstalledForced quotes this label word for word. Change both together, or that message names
// a button that does not exist.
inline const QString update = QStringLiteral("بروزرسانی");
// The installer's stages, by position.
inline const QString downloading = QStringLiteral("در حال دانلود");
inline const QString installing = QStringLiteral("در حال نصب");
inline const QString opening = QStringLiteral("در حال باز کردن");
inline const QString completed = QStringLiteral("تکمیل شد");
inline const QString updateError = QStringLiteral("خطا در بروزرسانی");

// The ready-to-restart dialog.
inline const QString readyTitle = QStringLiteral("بروزرسانی برنامه");
// Also the main shell's message when the restart throws; the entry then accepts a new tap, as the
// text promises.
inline const QString restartFailed = QStringLiteral("اجرای نسخه جدید ناموفق بود. دوباره تلاش کنید.");
inline const QString versionReady = QStringLiteral("نسخه جدید آماده است. برای ادامه، برنامه را دوباره اجرا کنید.");
inline const QString notPublished = QStringLiteral("نسخه موردنیاز هنوز آماده دریافت نیست. دوباره تلاش کنید.");
inline const QString downloadFailed = QStringLiteral("دریافت نسخه جدید انجام نشد. اتصال اینترنت را بررسی کنید.");
inline const QString preparingVersion = QStringLiteral("نسخه جدید در حال دریافت و آماده‌سازی است.");
inline const QString retry = QStringLiteral("تلاش مجدد");
inline const QString updateAndRestart = QStringLiteral("بروزرسانی و اجرای مجدد");
inline const QString restarting = QStringLiteral("در حال اجرای مجدد…");

// The main shell's update entry.
inline const QString entryTitle = QStringLiteral("بروزرسانی جدید");
inline const QString readyToRun = QStringLiteral("نسخه جدید آماده اجراست");
inline const QString readyToDownload = QStringLiteral("نسخه جدید آماده دریافت است");
// notInstalledWithInstaller quotes this label, so the same care applies: a new wording here has to
// be repeated there.
inline const QString getNewVersion = QStringLiteral("دریافت نسخه جدید");
inline const QString installingNewVersion = QStringLiteral("در حال نصب نسخه جدید");
// Shorter than installingNewVersion, for the drawer's 180 px pill; the desktop card uses the
// longer text.
inline const QString installingShort = QStringLiteral("در حال نصب…");
// The trailing space parts the word from the number that is joined on directly. Trimmed, the two
// would run together.
inline const QString downloadingPrefix = QStringLiteral("در حال دانلود ");
// This is the Arabic percent sign, a different character from the Latin one.
inline const QString percentSign = QStringLiteral("٪");
// The host could not install the new version in place (told at the next start).
inline const QString notInstalledWithInstaller =
    QStringLiteral("نسخه جدید برنامه نصب نشد. برای نصب آن «دریافت نسخه جدید» را بزنید.");
// Used when no installer is on offer, which is why it names no button.
inline const QString notInstalled = QStringLiteral("نسخه جدید برنامه نصب نشد. برنامه با نسخه فعلی ادامه می‌دهد.");
// The same, in the forced update's installer dialog.
inline const QString notInstalledForced =
    QStringLiteral("نصب خودکار نسخه جدید انجام نشد. برای ادامه، آن را با «بروزرسانی» نصب کنید.");

} // namespace velmora::update_texts
