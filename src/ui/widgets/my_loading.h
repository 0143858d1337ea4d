#pragma once

#include <QWidget>

namespace velmora {

// The centred waiting indicator: a ring over "صبر کنید".
class MyLoading final : public QWidget {
    Q_OBJECT
public:
    explicit MyLoading(QWidget *parent = nullptr);
};

} // namespace velmora
