/*
 * Turns printer profiles, printers and printing settings into JSON objects and back. Writing goes
 * through each record's toJson, with a printer nesting the object of its profile. Reading checks
 * the shape first and stops at the first bad key by throwing PrinterRecordError with that key in
 * the message, so a caller gets a whole record or none. An enum key must be present as a text, but
 * an unfamiliar name in it falls back to a default.
 */
#include "features/printing/data/printer_records.h"

#include <algorithm>
#include <climits>

namespace velmora {
namespace {

// Being noreturn, it lets callers dereference a pointer right after the check that calls it, since
// a null pointer never gets past that check.
[[noreturn]] void refuse(const char *key, const char *expected)
{
    throw PrinterRecordError(std::string("printer record: \"") + key + "\" must be " + expected);
}

const Json &requireObject(const Json &json, const char *what)
{
    if (!json.is_object())
        refuse(what, "an object");
    return json;
}

QString requiredText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value || !value->is_string())
        refuse(key, "a text");
    return toQString(value->get<std::string>());
}

} // namespace

QString toJson(PaperSize value)
{
    // A new enum value needs its own branch here and in paperSizeFromJson; otherwise it is written
    // as mm80 and comes back as mm80.
    return value == PaperSize::mm58 ? QStringLiteral("mm58") : QStringLiteral("mm80");
}

QString toJson(PrintTemplate value)
{
    return value == PrintTemplate::compact ? QStringLiteral("compact") : QStringLiteral("full");
}

QString toJson(PrintRotation value)
{
    return value == PrintRotation::landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
}

PaperSize paperSizeFromJson(const QString &name)
{
    return name == QLatin1String("mm58") ? PaperSize::mm58 : PaperSize::mm80;
}

PrintTemplate printTemplateFromJson(const QString &name)
{
    return name == QLatin1String("compact") ? PrintTemplate::compact : PrintTemplate::full;
}

PrintRotation printRotationFromJson(const QString &name)
{
    return name == QLatin1String("landscape") ? PrintRotation::landscape : PrintRotation::portrait;
}

Json PrintProfile::toJson() const
{
    Json j = Json::object();
    // The velmora:: prefix is needed because the member toJson hides the free functions of the
    // same name.
    j["paperSize"] = toStd(velmora::toJson(paperSize));
    j["template"] = toStd(velmora::toJson(printTemplate));
    j["rotation"] = toStd(velmora::toJson(rotation));
    j["copies"] = copies;
    return j;
}

PrintProfile PrintProfile::fromJson(const Json &json)
{
    requireObject(json, "profile");
    PrintProfile p;
    // Two levels of strictness meet here: a missing or non-text paperSize throws, while an unknown
    // text such as "mm100" gives mm80.
    p.paperSize = paperSizeFromJson(requiredText(json, "paperSize"));
    p.printTemplate = printTemplateFromJson(requiredText(json, "template"));
    p.rotation = printRotationFromJson(requiredText(json, "rotation"));
    const Json *copies = member(json, "copies");
    // 1.0 is not an integer here: the form only ever writes whole numbers.
    if (!copies || !copies->is_number_integer())
        refuse("copies", "an integer");
    // The cap is applied before the cast, so an unsigned value beyond the signed range cannot turn
    // negative. For example, 5000000000 becomes INT_MAX, 2147483647.
    const qint64 n = copies->is_number_unsigned() ? qint64(std::min<quint64>(copies->get<quint64>(), INT_MAX))
                                                  : copies->get<qint64>();
    // Only signed values can fail here, such as -3000000000, because the unsigned branch is
    // already capped. Zero and small negative numbers pass.
    if (n > INT_MAX || n < INT_MIN)
        refuse("copies", "an integer of a sensible size");
    p.copies = int(n);
    return p;
}

Json PrinterModel::toJson() const
{
    Json j = Json::object();
    j["id"] = toStd(id);
    j["title"] = toStd(title);
    j["connectionName"] = toStd(connectionName);
    j["profile"] = profile.toJson();
    j["usePrinterSettings"] = usePrinterSettings;
    return j;
}

PrinterModel PrinterModel::fromJson(const Json &json)
{
    requireObject(json, "printer");
    PrinterModel m;
    m.id = requiredText(json, "id");
    m.title = requiredText(json, "title");
    m.connectionName = requiredText(json, "connectionName");
    const Json *profile = member(json, "profile");
    // An absent key gives a null pointer, so this test has to come before the dereference below.
    if (!profile || !profile->is_object())
        refuse("profile", "an object");
    m.profile = PrintProfile::fromJson(*profile);
    const Json *flag = member(json, "usePrinterSettings");
    if (flag && !flag->is_null()) {
        // Nothing is converted: a 1 or the text "true" is refused like any other value that is not
        // a boolean.
        if (!flag->is_boolean())
            refuse("usePrinterSettings", "a boolean");
        m.usePrinterSettings = flag->get<bool>();
    }
    return m;
}

Json PrinterSettings::toJson() const
{
    Json j = Json::object();
    // Holds just this one key, which lets toggleAutoPrint merge the object into stored settings
    // without touching their other members.
    j["autoPrint"] = autoPrint;
    return j;
}

PrinterSettings PrinterSettings::fromJson(const Json &json)
{
    requireObject(json, "printer settings");
    PrinterSettings s;
    const Json *flag = member(json, "autoPrint");
    if (flag && !flag->is_null()) {
        if (!flag->is_boolean())
            refuse("autoPrint", "a boolean");
        s.autoPrint = flag->get<bool>();
    }
    return s;
}

} // namespace velmora
