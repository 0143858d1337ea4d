#pragma once

#include <QScrollArea>

namespace velmora {

// A vertical scroll area as tall as its content when there is room, so that dialogs and
// sheets fit their content, and scrolling once the window leaves less room.
class FittedScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit FittedScrollArea(QWidget *content = nullptr, QWidget *parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
};

} // namespace velmora
