#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmora {

// A wrapping row of widgets in reading order (chips, pills): each at its own size, a new
// line when the next one does not fit.
class FlowBox final : public QWidget {
    Q_OBJECT
public:
    explicit FlowBox(int gap, QWidget *parent = nullptr);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    void add(QWidget *widget);
    // The widgets go after the current event: one of them may be the one pressed.
    void clear();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    int _gap;
    QList<QPointer<QWidget>> _items;
};

} // namespace velmora
