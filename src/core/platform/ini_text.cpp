/*
 * Converts between INI bytes and a map of keys to values. Reading cuts the bytes into logical
 * lines, tracks the current section as a key prefix, undoes the escapes and then turns "@" forms
 * into typed values. Writing goes the other way: it groups keys by their part before the first
 * slash, turns each value into text and escapes it. The two directions mirror each other, so a
 * change to an escape, a prefix or a stream version on one side needs its match on the other. No
 * state outlives a call.
 */
#include "core/platform/ini_text.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

namespace velmora {

namespace {

bool iniIsSpace(char c) { return c == ' ' || c == '\t'; }

// Takes a UTF-16 unit so that iniEscapeText can ask about any character; callers with a byte cast
// it through uchar first, so that a negative char is not widened into another unit. Gives -1 for
// anything but a hex digit.
int iniHexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int iniOctValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// Uses the low four bits only, so callers just shift: for 0x2F, `v >> 4` gives '2' and `v` gives
// 'F'.
char iniHexDigit(uint v) { return "0123456789ABCDEF"[v & 0xF]; }

// One logical line: a newline inside quotes or after a backslash does not end
// it, and a semicolon outside quotes starts a comment. `equals` is the first
// unquoted '=' (or -1).
struct IniLine {
    // A view into the bytes given to iniSplitLines, not a copy: those bytes must outlive the line.
    QByteArrayView text;
    // Counted from the start of `text`, not of the whole data.
    qsizetype equals = -1;
};

// Walks the bytes once. For "a=1;x" it yields the line "a=1" with `equals` 1 and stops on the
// semicolon, which the next round then skips as a comment.
QList<IniLine> iniSplitLines(QByteArrayView data)
{
    QList<IniLine> lines;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        while (i < n && (iniIsSpace(data[i]) || data[i] == '\n' || data[i] == '\r'))
            ++i;
        if (i >= n)
            break;
        // Quotes and backslashes mean nothing in a comment: it ends at the first line break,
        // whatever comes before it.
        if (data[i] == ';') {
            while (i < n && data[i] != '\n' && data[i] != '\r')
                ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype equals = -1;
        bool quoted = false;
        while (i < n) {
            const char c = data[i];
            if (c == '\\') {
                // Steps over the backslash and the character after it, so that an escaped quote
                // does not toggle `quoted` and an escaped newline does not end the line.
                i += 2;
                // A line continued after a backslash may end in "\r\n" or "\n\r".
                if (i < n && i - 1 < n && (data[i - 1] == '\n' || data[i - 1] == '\r')
                    && (data[i] == '\n' || data[i] == '\r') && data[i] != data[i - 1])
                    ++i;
                continue;
            }
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\n' || c == '\r' || c == ';'))
                break;
            else if (c == '=' && !quoted && equals < 0)
                equals = i - start;
            ++i;
        }
        // A backslash as the very last byte moves `i` one past the end, hence the clamp to `n`.
        lines.append({data.sliced(start, std::min(i, n) - start), equals});
    }
    return lines;
}

// Undoes iniEscapeKey: "a%20b" gives "a b", "%U0416" gives the one character U+0416, and a
// backslash gives the slash between groups. A "%" without enough hex digits after it stays as it
// stands, and reading goes on with the next character.
QString iniUnescapeKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    QString out;
    out.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 >= decoded.size()) {
            out += c;
            ++i;
            continue;
        }
        // "U" is no hex digit, so the four-digit form cannot be confused with the two-digit one.
        const bool wide = decoded[i + 1] == u'U';
        const qsizetype from = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        // Checked before the digits are sliced, since a slice past the end is not allowed.
        bool ok = from + digits <= decoded.size();
        const ushort code = ok ? QStringView(decoded).sliced(from, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        // One UTF-16 unit at a time: a character outside the basic plane arrives as two %U codes,
        // whose halves join again in `out`.
        out += QChar(code);
        i = from + digits;
    }
    return out;
}

// Cuts spaces and tabs from the end but never goes below `keep` characters, the part whose spaces
// came from escapes or quotes.
void iniChopSpaces(QString &text, qsizetype keep)
{
    qsizetype end = text.size();
    while (end > keep && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    text.truncate(end);
}

// A value's text, or its items when it is a list (an unquoted comma separates
// them).
struct IniRawValue {
    QString text;
    QStringList items;
    bool isList = false;
};

// Reads the bytes after the "=" in one pass, collecting the current item in `out.text`. An
// unquoted comma moves it to `items` and starts the next, so "a, b" gives two items and "a," gives
// "a" and an empty one.
IniRawValue iniUnescapeValue(QByteArrayView v)
{
    IniRawValue out;
    QString &current = out.text;
    bool inQuotes = false;
    bool quoted = false; // the current item had quotes: its spaces are its own
    qsizetype keep = 0; // spaces before this point came from escapes or quotes
    qsizetype i = 0;
    const qsizetype n = v.size();
    // Drops spaces in the source and marks all that is collected so far as protected from
    // iniChopSpaces.
    const auto skipSpaces = [&] {
        while (i < n && iniIsSpace(v[i]))
            ++i;
        keep = current.size();
    };
    skipSpaces();
    bool endsInEscape = false; // a lone backslash at the end keeps the spaces before it
    while (i < n) {
        const char c = v[i];
        if (c == '\\') {
            ++i;
            if (i >= n) {
                endsInEscape = true;
                break;
            }
            const char e = v[i++];
            switch (e) {
            case 'a':
                current += u'\a';
                break;
            case 'b':
                current += u'\b';
                break;
            case 'f':
                current += u'\f';
                break;
            case 'n':
                current += u'\n';
                break;
            case 'r':
                current += u'\r';
                break;
            case 't':
                current += u'\t';
                break;
            case 'v':
                current += u'\v';
                break;
            case '"':
            case '?':
            case '\'':
            case '\\':
                current += QLatin1Char(e);
                break;
            case 'x': {
                // "\x" without a hex digit after it adds nothing.
                if (i >= n || iniHexValue(uchar(v[i])) < 0)
                    break;
                char16_t code = 0;
                // Takes as many digits as follow and keeps the low 16 bits: "\x41" gives "A",
                // "\x12345" gives U+2345. This is why iniEscapeText also escapes a hex digit that
                // comes after a numeric escape.
                while (i < n && iniHexValue(uchar(v[i])) >= 0)
                    code = char16_t((code << 4) + iniHexValue(uchar(v[i++])));
                current += QChar(code);
                break;
            }
            case '\n':
            case '\r':
                // A continued line adds no character. A "\r\n" or "\n\r" pair counts as one line
                // break, as in iniSplitLines.
                if (i < n && (v[i] == '\n' || v[i] == '\r') && v[i] != e)
                    ++i;
                break;
            default:
                // Octal, again with no limit on the digits: "\101" gives 65, "A".
                if (iniOctValue(e) >= 0) {
                    char16_t code = char16_t(iniOctValue(e));
                    while (i < n && iniOctValue(v[i]) >= 0)
                        code = char16_t((code << 3) + iniOctValue(v[i++]));
                    current += QChar(code);
                }
                // any other escaped character is dropped
                break;
            }
            // What an escape produced must survive the trimming: in "a\x20 " the escaped space
            // stays and the plain one after it goes.
            keep = current.size();
            continue;
        }
        // Quotes only switch the mode and may open in the middle of an item. Spaces after a
        // closing quote are dropped, so `"a" b` gives "ab".
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quoted)
                iniChopSpaces(current, keep);
            out.isList = true;
            out.items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
            continue;
        }
        // Starts one further on because v[i] may itself be a comma inside quotes; a run of no
        // length would loop for ever. Runs end only at ASCII characters, so no UTF-8 sequence is
        // cut in two before decoding.
        qsizetype j = i + 1;
        while (j < n && v[j] != '\\' && v[j] != '"' && v[j] != ',')
            ++j;
        current += QString::fromUtf8(v.sliced(i, j - i));
        i = j;
    }
    if (!quoted && !endsInEscape)
        iniChopSpaces(current, keep);
    // The last item has no comma after it to store it. For a list, only `items` counts from here
    // on.
    if (out.isList)
        out.items.append(current);
    return out;
}

// Turns the "@" forms written by iniValueToText back into values. The numbers given to sliced()
// are the prefix lengths, such as 11 for "@ByteArray(", and chopped(1) takes off the closing
// bracket. Text with an unknown "@" prefix comes back unchanged.
QVariant iniTextToValue(const QString &s)
{
    if (!s.startsWith(u'@'))
        return s;
    if (s.endsWith(u')')) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(s).sliced(11).chopped(1).toLatin1();
        if (s.startsWith(QLatin1String("@String(")))
            return QStringView(s).sliced(8).chopped(1).toString();
        const bool dateTime = s.startsWith(QLatin1String("@DateTime("));
        if (dateTime || s.startsWith(QLatin1String("@Variant("))) {
            QByteArray bytes = QStringView(s).sliced(dateTime ? 10 : 9).chopped(1).toLatin1();
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            // Must be the version iniValueToText wrote with, since the byte layout of a streamed
            // value depends on it.
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant value;
            stream >> value;
            return value;
        }
        if (s == QLatin1String("@Invalid()"))
            return QVariant();
    }
    // The first "@" only marks the second as plain text: "@@home" gives "@home".
    if (s.startsWith(QLatin1String("@@")))
        return s.sliced(1);
    return s;
}

QVariant iniItemsToValue(const QStringList &items)
{
    // Any item that is a special value makes the whole a list of values.
    for (const QString &item : items)
        if (item.startsWith(u'@') && !item.startsWith(QLatin1String("@@"))) {
            QVariantList values;
            values.reserve(items.size());
            for (const QString &each : items)
                values.append(iniTextToValue(each));
            return values;
        }
    // Any item that still begins with "@" begins with "@@" here, so taking one off is enough: "a",
    // "@@b" gives "a", "@b".
    QStringList texts = items;
    for (QString &item : texts)
        if (item.startsWith(QLatin1String("@@")))
            item.remove(0, 1);
    return texts;
}

// Gives the text before escaping. Numbers and booleans become plain text and lose their type;
// types without a form of their own are streamed into "@Variant(...)" or "@DateTime(...)".
QString iniValueToText(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QLatin1String(v.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString s = v.toString();
        if (s.contains(QChar::Null))
            return QLatin1String("@String(") + s + u')';
        // Doubled so that iniTextToValue does not take the user's own "@" for a special form.
        return s.startsWith(u'@') ? QString(u'@' + s) : s;
    }
    default: {
        const bool dateTime = v.userType() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << v;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(bytes) + u')';
    }
    }
}

// Appends the key in pure ASCII: "a b/é" becomes "a%20b\%E9". A character outside the basic plane
// is written as two %U codes, one for each half.
void iniEscapeKey(const QString &key, QByteArray &out)
{
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == '/')
            out += '\\';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                 || c == '.')
            out += char(c);
        else if (c <= 0xFF)
            out += '%' + QByteArray(1, iniHexDigit(c >> 4)) + iniHexDigit(c);
        else
            out += QByteArray("%U") + iniHexDigit(c >> 12) + iniHexDigit(c >> 8) + iniHexDigit(c >> 4) + iniHexDigit(c);
    }
}

void iniEscapeText(const QString &s, QByteArray &out)
{
    // Byte arrays and streamed values keep their bytes as Latin-1, every other
    // text is UTF-8.
    const bool utf8 = !(s.startsWith(QLatin1String("@ByteArray(")) || s.startsWith(QLatin1String("@Variant("))
                        || s.startsWith(QLatin1String("@DateTime(")));
    // `out` already holds the key and any earlier items, so the quotes must go around the part
    // added here.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // After a numeric escape a digit would be read as part of it: it is escaped
    // too.
    bool afterNumber = false;
    // Plain characters are gathered and converted together, because the two halves of a surrogate
    // pair give valid UTF-8 only when joined.
    QString plain;
    const auto flush = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    const auto escaped = [&](const QByteArray &code, bool number) {
        // The gathered text comes before the escape, so it must be written out first.
        flush();
        out += code;
        afterNumber = number;
    };
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        // Unquoted, a comma would split the text into items and a semicolon would end the line.
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // A null character followed by "1" is written "\0\x31"; as "\01" it would read back as the
        // single character 1.
        if (afterNumber && iniHexValue(c) >= 0) {
            escaped("\\x" + QByteArray::number(c, 16), true);
            continue;
        }
        afterNumber = false;
        switch (c) {
        case 0:
            escaped("\\0", true);
            break;
        case '\a':
            escaped("\\a", false);
            break;
        case '\b':
            escaped("\\b", false);
            break;
        case '\f':
            escaped("\\f", false);
            break;
        case '\n':
            escaped("\\n", false);
            break;
        case '\r':
            escaped("\\r", false);
            break;
        case '\t':
            escaped("\\t", false);
            break;
        case '\v':
            escaped("\\v", false);
            break;
        case '"':
            escaped("\\\"", false);
            break;
        case '\\':
            escaped("\\\\", false);
            break;
        default:
            // The reader decodes plain runs as UTF-8, so a Latin-1 byte from 0x7F up has to travel
            // as a numeric escape.
            if (c <= 0x1F || (c >= 0x7F && !utf8))
                escaped("\\x" + QByteArray::number(c, 16), true);
            else if (utf8)
                plain += qc;
            else
                out += char(c);
        }
    }
    flush();
    // The reader trims plain spaces at both ends, so such a text needs quotes. Tabs need none,
    // being escaped already. The size test keeps an empty text from being indexed.
    if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void iniEscapeValue(const QVariant &v, QByteArray &out)
{
    const int type = v.metaType().id();
    // A value list of one item has no comma to show that it is a list, so it is streamed whole as
    // "@Variant(...)". A text list of one item is written as its bare text and reads back as a
    // plain text.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && v.toList().size() != 1)) {
        const QVariantList items = v.toList();
        if (items.isEmpty()) {
            // An empty list has no text of its own: it reads back as no value.
            out += "@Invalid()";
            return;
        }
        // Each item is escaped and quoted on its own, so that only the separators are bare commas:
        // "a" and "b,c" become `a, "b,c"`. The reader skips the space after the comma.
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            iniEscapeText(iniValueToText(items[i]), out);
        }
        return;
    }
    iniEscapeText(iniValueToText(v), out);
}

} // namespace

IniReadResult readIniText(QByteArrayView text)
{
    IniReadResult result;
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its "[".
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    QString section;
    for (const IniLine &line : iniSplitLines(text)) {
        if (line.text.startsWith('[')) {
            qsizetype close = line.text.indexOf(']');
            // The rest of the line is taken as the name: "[abc" still opens the section "abc".
            if (close < 0) {
                result.wellFormed = false;
                close = line.text.size();
            }
            const QByteArrayView name = line.text.sliced(1, close - 1).trimmed();
            // [General] means no prefix at all, while [%General] stands for a group that really
            // has that name, as writeIniText writes it.
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = iniUnescapeKey(name) + u'/';
            continue;
        }
        // A line without an unquoted "=" is skipped and does not count against `wellFormed`.
        if (line.equals < 0)
            continue;
        const QString key = section + iniUnescapeKey(line.text.first(line.equals).trimmed());
        const IniRawValue raw = iniUnescapeValue(line.text.sliced(line.equals + 1));
        // A key that occurs twice keeps its last value.
        result.values.insert(key, raw.isList ? iniItemsToValue(raw.items) : iniTextToValue(raw.text));
    }
    return result;
}

QByteArray writeIniText(const IniValues &values)
{
    // Keys without a group first, under [General]; then each group in the order
    // of its name.
    QMap<QString, QList<IniValues::const_iterator>> sections;
    // Stores iterators rather than copies, which holds because `values` is not changed meanwhile.
    // Only the first slash splits: "a/b/c" goes to group "a" as "b/c", written "b\c". The empty
    // group name sorts first, which puts [General] at the top.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        sections[slash < 0 ? QString() : it.key().first(slash)].append(it);
    }
    QByteArray out;
    for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray heading;
        iniEscapeKey(s.key(), heading);
        if (heading.isEmpty())
            out += "[General]\n";
        else if (heading.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]\n";
        else
            out += '[' + heading + "]\n";
        for (const auto &entry : s.value()) {
            const qsizetype slash = entry.key().indexOf(u'/');
            iniEscapeKey(slash < 0 ? entry.key() : entry.key().sliced(slash + 1), out);
            out += '=';
            iniEscapeValue(entry.value(), out);
            out += '\n';
        }
    }
    return out;
}

} // namespace velmora
