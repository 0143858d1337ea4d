#pragma once

#include "ui/theme/app_styles.h"

#include <QWidget>

class QLabel;

namespace velmora {

// The small rounded chip beside an amount, "تومان" in the amount's text style.
class LableWidget final : public QWidget {
    Q_OBJECT
public:
    explicit LableWidget(const QString &text, const AppTextStyle &style = AppTextStyles::description,
                         QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;

private:
    QLabel *_label;
};

} // namespace velmora
