#pragma once

#include <QColor>
#include <QLabel>

namespace velmora {

// The main shell's update icon: the project's download image at 20 by 20, painted in one
// colour; decoration only, so assistive technologies skip it.
class AppUpdateDownloadIcon final : public QLabel {
    Q_OBJECT
public:
    explicit AppUpdateDownloadIcon(QColor colour, QWidget *parent = nullptr);
    [[nodiscard]] static QIcon icon(QColor colour);
};

} // namespace velmora
