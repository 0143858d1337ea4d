#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

namespace velmora {

struct RetryWidgetOptions {
    QString title;      // empty: "خطا در دریافت اطلاعات"
    QString message;    // empty: "خطایی رخ داده است لطفا دوباره تلاش کنید!"
    QString buttonText; // empty: "تلاش مجدد"
    std::function<void()> onRetry; // none: the button is disabled
    QString image;      // an SVG resource; empty: the error picture
};

// The failure and empty-list placeholder: picture, title, message and a retry button.
class MyRetryWidget final : public QWidget {
    Q_OBJECT
public:
    explicit MyRetryWidget(RetryWidgetOptions options = {}, QWidget *parent = nullptr);
};

} // namespace velmora
