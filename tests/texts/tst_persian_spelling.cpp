#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Persian joins a plural or comparative ending, the indefinite "ای", the verb prefix "می"
// and the parts of a compound to their word with a zero-width non-joiner (U+200C), not with
// a space; and no space stands before "،" or "؛". A text typed with a plain space breaks the
// word in two at the end of a line and reads as two words.
namespace {

const QString kLetter = QStringLiteral("[\\x{0621}-\\x{064A}\\x{067E}\\x{0686}\\x{0698}\\x{06A9}\\x{06AF}\\x{06CC}]");

struct Rule {
    const char *name;
    QRegularExpression pattern;
};

const QList<Rule> &rules()
{
    static const QList<Rule> list = {
        {"ending after a space",
         QRegularExpression(kLetter + QStringLiteral(" (ها|های|هایی|ای|تر|ترین|اند|سازی|اندازی|بندی)(?!") + kLetter
                            + QStringLiteral(")"))},
        {"verb prefix before a space", QRegularExpression(QStringLiteral("(?<!") + kLetter + QStringLiteral(")ن?می ") + kLetter)},
        {"space before a comma", QRegularExpression(QStringLiteral(" [،؛]"))},
        {"three and a space", QRegularExpression(QStringLiteral("سه شنبه"))},
    };
    return list;
}

// Texts that keep a plain space because they are printed exactly as the platform's ticket
// names them.
const QSet<QString> &allowed()
{
    static const QSet<QString> set = {QStringLiteral("زمان آماده سازی")};
    return set;
}

// The first rule `text` breaks, or nothing.
QString miss(const QString &text)
{
    if (allowed().contains(text))
        return {};
    for (const Rule &rule : rules()) {
        if (rule.pattern.match(text).hasMatch())
            return QString::fromLatin1(rule.name);
    }
    return {};
}

} // namespace

class TestPersianSpelling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The check itself: what it must name and what it must leave alone.
    void theCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("missed");
        QTest::newRow("plural with a space") << QStringLiteral("دسته بندی ها") << true;
        QTest::newRow("plural with a non-joiner") << QStringLiteral("دسته‌بندی‌ها") << false;
        QTest::newRow("plural after a non-joining letter") << QStringLiteral("چاپگرها") << false;
        QTest::newRow("plural before a comma") << QStringLiteral("فروشگاه ها، سفارش") << true;
        QTest::newRow("indefinite") << QStringLiteral("شماره ای که") << true;
        QTest::newRow("comparative") << QStringLiteral("آسان تر") << true;
        QTest::newRow("compound") << QStringLiteral("در حال آماده سازی") << true;
        QTest::newRow("verb prefix") << QStringLiteral("فعال می شود") << true;
        QTest::newRow("negative verb prefix") << QStringLiteral("نمایش داده نمی شود") << true;
        QTest::newRow("verb prefix joined") << QStringLiteral("فعال می‌شود") << false;
        QTest::newRow("word starting with mi") << QStringLiteral("میزان تخفیف") << false;
        QTest::newRow("word ending in mi") << QStringLiteral("رسمی شده") << false;
        QTest::newRow("space before comma") << QStringLiteral("16:00 ، 18:00") << true;
        QTest::newRow("space before semicolon") << QStringLiteral("انجام نشد ؛ دوباره") << true;
        QTest::newRow("comma without a space") << QStringLiteral("16:00، 18:00") << false;
        QTest::newRow("tuesday") << QStringLiteral("سه شنبه") << true;
        QTest::newRow("separate word ha") << QStringLiteral("هایپر") << false;
        QTest::newRow("the printed ticket") << QStringLiteral("زمان آماده سازی") << false;
    }
    void theCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, missed);
        QCOMPARE(!miss(text).isEmpty(), missed);
    }

    // Every string literal of the program's sources.
    void theProgramsTexts()
    {
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\n]|\\\\.)*)\""));
        static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
        const QString root = QStringLiteral(VELMORA_SOURCE_ROOT "/src");
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        int texts = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                QRegularExpressionMatchIterator m = literal.globalMatch(lines[i]);
                while (m.hasNext()) {
                    const QString text = m.next().captured(1);
                    if (!text.contains(persian))
                        continue;
                    ++texts;
                    const QString rule = miss(text);
                    if (!rule.isEmpty())
                        found << QStringLiteral("%1:%2: %3: \"%4\"").arg(path.mid(root.size() + 1)).arg(i + 1).arg(rule, text);
                }
            }
        }
        // The program has well over a thousand Persian texts; far fewer means the scan missed them.
        QVERIFY2(texts > 1000, qPrintable(QString::number(texts)));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestPersianSpelling)
#include "tst_persian_spelling.moc"
