#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace velmora {

// A titled form section: a bordered box with a title, a description and its content.
class SectionFormWidget final : public QFrame {
    Q_OBJECT
public:
    SectionFormWidget(const QString &title, const QString &description, QWidget *child = nullptr,
                      QWidget *parent = nullptr);

    void setChild(QWidget *child);
    [[nodiscard]] QWidget *child() const { return _child; }

private:
    QVBoxLayout *_column;
    QWidget *_child = nullptr;
};

} // namespace velmora
