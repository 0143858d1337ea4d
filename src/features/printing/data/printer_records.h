#pragma once

#include "core/json/json.h"

#include <QString>

#include <stdexcept>

namespace velmora {

// The records of the printers configured on this computer. They belong to the computer,
// not to the signed-in user, and are stored as JSON with lower camel case keys.

// Roll width. An unknown name reads as mm80.
enum class PaperSize { mm58, mm80 };
// Customer receipt or kitchen ticket. An unknown name reads as full.
enum class PrintTemplate { full, compact };
// How the page is turned for the printer. An unknown name reads as portrait.
enum class PrintRotation { portrait, landscape };

[[nodiscard]] QString toJson(PaperSize value);
[[nodiscard]] QString toJson(PrintTemplate value);
[[nodiscard]] QString toJson(PrintRotation value);
[[nodiscard]] PaperSize paperSizeFromJson(const QString &name);
[[nodiscard]] PrintTemplate printTemplateFromJson(const QString &name);
[[nodiscard]] PrintRotation printRotationFromJson(const QString &name);

// A record that cannot be read: a required key missing or of another type.
struct PrinterRecordError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// How one printer prints.
struct PrintProfile {
    PaperSize paperSize = PaperSize::mm80;
    PrintTemplate printTemplate = PrintTemplate::full; // "template" on the wire
    PrintRotation rotation = PrintRotation::portrait;
    int copies = 1;

    bool operator==(const PrintProfile &) const = default;

    // Keys in the order paperSize, template, rotation, copies.
    [[nodiscard]] Json toJson() const;
    // The three names must be texts and copies an integer; throws PrinterRecordError.
    [[nodiscard]] static PrintProfile fromJson(const Json &json);
};

// One configured printer.
struct PrinterModel {
    QString id; // creation time in milliseconds, decimal digits
    QString title;
    QString connectionName; // the system printer's name as the bridge lists it
    PrintProfile profile;
    bool usePrinterSettings = false; // the printer's own settings replace the page format

    bool operator==(const PrinterModel &) const = default;

    // Keys in the order id, title, connectionName, profile, usePrinterSettings.
    [[nodiscard]] Json toJson() const;
    // id, title and connectionName texts, profile an object; a missing or null
    // usePrinterSettings reads as false. Throws PrinterRecordError.
    [[nodiscard]] static PrinterModel fromJson(const Json &json);
};

// The printing settings of this computer.
struct PrinterSettings {
    bool autoPrint = false;

    bool operator==(const PrinterSettings &) const = default;

    [[nodiscard]] Json toJson() const;
    // A missing or null autoPrint reads as false; throws PrinterRecordError for a value
    // that is not an object.
    [[nodiscard]] static PrinterSettings fromJson(const Json &json);
};

// One printer of the operating system as the bridge lists it; never stored.
struct InstalledPrinter {
    QString name;

    bool operator==(const InstalledPrinter &) const = default;
};

} // namespace velmora
