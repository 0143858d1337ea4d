#pragma once

// The printed text of a receipt or kitchen ticket PDF, line by line, as a reader sees it
// right to left (pdftotext from poppler-utils reads the words and their boxes).

#include <QChar>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace printing_test {

struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};

inline QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct TextLine {
    QString text;
    QList<QRectF> boxes;
};

// The PDF holds Persian as shaped glyphs placed one by one: they are put back in reading
// order and to their plain letters (NFKC), without spaces; each character keeps its box.
inline QList<TextLine> pdfLines(const QString &pdfPath)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> ws;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        ws.append(PdfWord{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                          m.captured(4).toDouble()});
    }
    std::sort(ws.begin(), ws.end(), [](const PdfWord &a, const PdfWord &b) { return a.yMax < b.yMax; });
    QList<QList<PdfWord>> grouped;
    for (const PdfWord &w : ws) {
        if (grouped.isEmpty() || w.yMax - grouped.last().first().yMax > 2.5)
            grouped.append(QList<PdfWord>());
        grouped.last().append(w);
    }
    QList<TextLine> out;
    for (QList<PdfWord> &g : grouped) {
        bool persian = false;
        for (const PdfWord &w : g)
            for (QChar c : w.text)
                persian = persian || c.script() == QChar::Script_Arabic;
        std::sort(g.begin(), g.end(), [persian](const PdfWord &a, const PdfWord &b) {
            return persian ? a.xMin > b.xMin : a.xMin < b.xMin;
        });
        TextLine l;
        for (const PdfWord &w : g) {
            const QString plain = w.text.normalized(QString::NormalizationForm_KC);
            for (QChar c : plain) {
                l.text.append(c);
                l.boxes.append(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax)));
            }
        }
        out.append(l);
    }
    return out;
}

// A text as the lines hold it: without spaces and zero-width non-joiners.
inline QString squeezed(const QString &text)
{
    QString t = text;
    t.remove(QChar(0x200C));
    t.remove(u' ');
    return t;
}

// Where a text is printed (the union of its characters' boxes), or none.
inline std::optional<QRectF> locate(const QList<TextLine> &ls, const QString &text, int nth = 0)
{
    const QString needle = squeezed(text);
    for (const TextLine &l : ls) {
        for (qsizetype at = l.text.indexOf(needle); at >= 0; at = l.text.indexOf(needle, at + 1)) {
            if (nth-- > 0)
                continue;
            QRectF box = l.boxes[at];
            for (qsizetype i = at; i < at + needle.size(); ++i)
                box = box.united(l.boxes[i]);
            return box;
        }
    }
    return std::nullopt;
}

inline bool has(const QList<TextLine> &ls, const QString &text)
{
    return locate(ls, text).has_value();
}

inline QString allText(const QList<TextLine> &ls)
{
    QStringList t;
    for (const TextLine &l : ls)
        t.append(l.text);
    return t.join(u'\n');
}

} // namespace printing_test
