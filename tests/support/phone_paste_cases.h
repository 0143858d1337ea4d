#pragma once

#include <QString>
#include <QTest>

// Pastes into a phone field: what was typed before, what is pasted through the clipboard at the
// end, and what the field then holds. Every phone field of the program takes them alike: a paste
// is made the number's Latin digits before any length limit, and one that is still too long is
// refused whole, never cut into another number that looks valid.
inline void addPhonePasteRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    const QString mobile = QStringLiteral("09123456789");
    QTest::newRow("0098") << QString() << QStringLiteral("00989123456789") << mobile;
    QTest::newRow("+98 with blanks") << QString() << QStringLiteral("+98 912 345 6789") << mobile;
    QTest::newRow("+98") << QString() << QStringLiteral("+989123456789") << mobile;
    QTest::newRow("98") << QString() << QStringLiteral("989123456789") << mobile;
    QTest::newRow("blanks") << QString() << QStringLiteral("0912 345 6789") << mobile;
    QTest::newRow("Persian digits, dashes") << QString() << QStringLiteral("۰۹۱۲-۳۴۵-۶۷۸۹") << mobile;
    QTest::newRow("Arabic digits, brackets, dots") << QString() << QStringLiteral("(٠٩١٢) ٣٤٥.٦٧٨٩") << mobile;
    QTest::newRow("direction marks") << QString() << QStringLiteral("\u200F0912 345 6789\u200E") << mobile;
    QTest::newRow("0098 with blanks") << QString() << QStringLiteral("0098 912 345 6789") << mobile;
    QTest::newRow("ten digits without the 0") << QString() << QStringLiteral("9123456789") << mobile;
    QTest::newRow("zero-width non-joiner at the end") << QString() << QStringLiteral("09123456789\u200C") << mobile;
    QTest::newRow("byte order mark and isolates")
        << QString() << QStringLiteral("\uFEFF\u20680912 345 6789\u2069") << mobile;
    QTest::newRow("after typed digits") << QStringLiteral("0912") << QStringLiteral("345 6789") << mobile;
    QTest::newRow("twelve digits refused") << QString() << QStringLiteral("091234567890") << QString();
    QTest::newRow("+98 and eleven digits refused") << QString() << QStringLiteral("+98 912 345 67890") << QString();
    QTest::newRow("too long after typed digits refused")
        << QStringLiteral("0912") << QStringLiteral("345 67890") << QStringLiteral("0912");
}
