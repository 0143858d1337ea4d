/*
 * Carries the input of the two sign-in steps, one struct for each step's request.
 */
#pragma once

#include <QString>

#include <variant>

namespace velmora {

struct PhoneSubmitted {
    QString phone;
};

struct OtpVerifySubmitted {
    QString phone;
    QString code;
};

using AuthEvent = std::variant<PhoneSubmitted, OtpVerifySubmitted>;

} // namespace velmora
