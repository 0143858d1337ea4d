#pragma once

#include <QWidget>

namespace velmora {

// The analytics page: its title and nothing more yet; no control of the program leads here.
class AnalyticsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsScreen(QWidget *parent = nullptr);
};

} // namespace velmora
