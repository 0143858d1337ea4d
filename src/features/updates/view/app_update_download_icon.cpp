/*
 * Shows one tinted image, either as a small label that takes no part in input or as a QIcon for
 * callers that place it themselves.
 */
#include "features/updates/view/app_update_download_icon.h"

#include "ui/theme/app_icons.h"

namespace velmora {

AppUpdateDownloadIcon::AppUpdateDownloadIcon(QColor colour, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("update-download-icon"));
    setFixedSize(20, 20);
    setPixmap(AppIcons::pixmap(QStringLiteral("update_download"), colour, 20, devicePixelRatioF()));
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    // Lets a click on the picture reach the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QIcon AppUpdateDownloadIcon::icon(QColor colour)
{
    return AppIcons::icon(QStringLiteral("update_download"), colour);
}

} // namespace velmora
