/*
 * Holds the caption of the button that closes the release notes.
 */
#pragma once

#include <QString>

namespace velmora::whats_new_texts {

inline const QString kGotIt = QStringLiteral("متوجه شدم");

} // namespace velmora::whats_new_texts
