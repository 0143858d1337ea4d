#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QVariant>

namespace velmora {

using IniValues = QMap<QString, QVariant>;

struct IniReadResult {
    IniValues values;
    // False when a section heading lacks its closing bracket: the keys are read
    // all the same.
    bool wellFormed = true;
};

// The INI text of the preference file, in the dialect QSettings' IniFormat
// reads and writes (earlier builds wrote the file with it, and a file written
// here reads back there the same): keys without a group in [General], a key
// "a/b" as b in [a], %XX and %UXXXX in keys, C escapes and quotes in values,
// lists separated by commas, "@"-prefixed special values. Values read back as
// texts, lists of texts, byte arrays or none (@Invalid()).
[[nodiscard]] IniReadResult readIniText(QByteArrayView text);
[[nodiscard]] QByteArray writeIniText(const IniValues &values);

} // namespace velmora
